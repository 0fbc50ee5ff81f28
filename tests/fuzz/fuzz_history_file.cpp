// SPDX-License-Identifier: GPL-3.0-or-later
// windows.txt and applications.txt as anyone may have left them: loading never fails but for
// the file's shape, and whatever a load gives, a save and a second load give again.
#include <cstddef>
#include <cstdint>
#include <map>

#include "core/history_file.h"
#include "fuzz_support.h"

using namespace dwellmark;

namespace {

using Records = std::map<std::u16string, std::pair<std::int32_t, std::u16string>>;

Records recordsOf(const core::CountMap& counts, const core::TextMap& lastAccess)
{
    Records out;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const auto* text = lastAccess.find(counts.keyAt(i).str());
        out[std::u16string(counts.keyAt(i))] = {counts.valueAt(i), text ? *text : u"(none)"};
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::ScratchPath("windows.txt");
    fuzz::WriteScratch(path, {reinterpret_cast<const char*>(data), size});
    core::CountMap counts;
    core::TextMap lastAccess;
    const core::HistoryLoadResult result = core::LoadFromFile(counts, lastAccess, path);
    if (result.invalid) {
        FUZZ_CHECK(counts.empty() && lastAccess.empty());
        FUZZ_CHECK(!result.message.empty());
        return 0;
    }
    FUZZ_CHECK(lastAccess.size() == counts.size());
    const Records loaded = recordsOf(counts, lastAccess);
    // A UTF-16 file can hold half a surrogate pair, which the UTF-8 of a save writes as
    // U+FFFD: such keys may meet their twin, as documented.
    for (const auto& [key, record] : loaded) {
        if (fuzz::HasLoneSurrogate(key) || fuzz::HasLoneSurrogate(record.second)) return 0;
    }

    core::SaveToFile(counts, lastAccess, path);
    core::CountMap countsBack;
    core::TextMap lastAccessBack;
    FUZZ_CHECK(!core::LoadFromFile(countsBack, lastAccessBack, path).invalid);
    FUZZ_CHECK(recordsOf(countsBack, lastAccessBack) == loaded);
    return 0;
}
