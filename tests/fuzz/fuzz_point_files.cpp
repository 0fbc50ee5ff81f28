// SPDX-License-Identifier: GPL-3.0-or-later
// temppointwindows.txt and windowpoints.txt as anyone may have left them. The first byte picks
// the file; the rest is its content. What a load gives, a save and a second load give again;
// the rule list keeps its encoding.
#include <cstddef>
#include <cstdint>
#include <map>

#include "core/point_files.h"
#include "fuzz_support.h"

using namespace dwellmark;

namespace {

class CodeUnitCollation final : public core::TextCollation {
public:
    int compareIgnoreCase(std::u16string_view a, std::u16string_view b) const override
    {
        return a.compare(b);
    }
    std::u16string toLower(std::u16string_view text) const override { return std::u16string(text); }
};

std::map<std::u16string, std::int32_t> pointsOf(const core::CountMap& points)
{
    std::map<std::u16string, std::int32_t> out;
    for (std::size_t i = 0; i < points.size(); ++i)
        out[std::u16string(points.keyAt(i))] = points.valueAt(i);
    return out;
}

bool utf8Form(core::TextEncoding encoding)
{
    return encoding == core::TextEncoding::Ansi || encoding == core::TextEncoding::Utf8Bom;
}

void pointWindows(const std::string& path)
{
    core::CountMap points;
    core::LoadPointWindowsFromFile(points, path);
    const auto loaded = pointsOf(points);
    for (const auto& [key, value] : loaded) {
        if (fuzz::HasLoneSurrogate(key)) return;
    }
    core::SavePointWindowsToFile(points, path);
    core::CountMap back;
    core::LoadPointWindowsFromFile(back, path);
    FUZZ_CHECK(pointsOf(back) == loaded);
}

void ruleList(const std::string& path)
{
    const CodeUnitCollation collation;
    const core::RuleListFile loaded = core::ReadRuleListFile(path, collation);
    if (utf8Form(loaded.encoding)) {
        for (const auto& entry : loaded.entries) {
            if (fuzz::HasLoneSurrogate(entry)) return;
        }
    }
    core::WriteRuleListFile(loaded.entries, path, loaded.encoding);
    const core::RuleListFile back = core::ReadRuleListFile(path, collation);
    FUZZ_CHECK(back.entries == loaded.entries);
    // No entries are zero bytes, without a mark: nothing is left to keep the encoding in.
    if (loaded.entries.empty()) return;
    // An unmarked file whose first entry starts with U+FEFF can only keep it behind a mark.
    const bool marked = loaded.encoding == core::TextEncoding::Ansi && !loaded.entries.empty() &&
                        core::StartsWithByteOrderMark(loaded.entries.front());
    FUZZ_CHECK(back.encoding == (marked ? core::TextEncoding::Utf8Bom : loaded.encoding));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const bool rules = data[0] & 1;
    const std::string path = fuzz::ScratchPath(rules ? "windowpoints.txt" : "temppointwindows.txt");
    fuzz::WriteScratch(path, {reinterpret_cast<const char*>(data) + 1, size - 1});
    if (rules)
        ruleList(path);
    else
        pointWindows(path);
    return 0;
}
