// SPDX-License-Identifier: GPL-3.0-or-later
// privacy.txt as anyone may have left it. Every rule read has a pattern of one line that is not
// empty; what a read gives, a save and a second read give again.
#include <cstddef>
#include <cstdint>

#include "core/privacy/privacy_rules.h"
#include "fuzz_support.h"

using namespace dwellmark;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::ScratchPath("privacy.txt");
    fuzz::WriteScratch(path, {reinterpret_cast<const char*>(data), size});
    const core::PrivacyFile loaded = core::ReadPrivacyFile(path);
    for (const core::PrivacyRule& rule : loaded.rules.rules) {
        FUZZ_CHECK(!rule.pattern.empty());
        FUZZ_CHECK(rule.pattern.find_first_of(u"\r\n") == std::u16string::npos);
        // The UTF-8 forms write U+FFFD for a surrogate without its partner.
        if (fuzz::HasLoneSurrogate(rule.pattern)) return 0;
    }
    core::WritePrivacyFile(loaded.rules, path);
    const core::PrivacyFile back = core::ReadPrivacyFile(path);
    FUZZ_CHECK(back.rules == loaded.rules);
    FUZZ_CHECK(back.linesNotUnderstood == 0);
    return 0;
}
