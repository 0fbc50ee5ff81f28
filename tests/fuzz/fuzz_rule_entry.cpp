// SPDX-License-Identifier: GPL-3.0-or-later
// The rule entry, the one text form of a point rule, read at every tick from whatever the rule
// file holds. Reading never yields an unusable rule, and an entry the editor makes reads back
// as the rule it was made from.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/point_rule.h"
#include "fuzz_support.h"

using namespace dwellmark;

namespace {

// The bytes as UTF-16 code units (copied: the bytes need not be aligned for them).
std::u16string unitsOf(const std::uint8_t* data, std::size_t size)
{
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string entry = unitsOf(data, size);
    if (const auto rule = core::ReadRuleEntry(entry)) {
        FUZZ_CHECK(rule->points != 0);
        FUZZ_CHECK(rule->minutes >= 0);
    }

    // The same bytes as the editor's values: points, minutes, kind, then the pattern.
    if (size < 9) return 0;
    std::int32_t points = 0;
    std::int32_t minutes = 0;
    std::memcpy(&points, data, 4);
    std::memcpy(&minutes, data + 4, 4);
    const bool regex = data[8] & 1;
    const std::u16string pattern = core::TrimRulePattern(unitsOf(data + 9, size - 9));
    // The entry form cannot tell a plain pattern holding the regex marker from a regex rule.
    if (points == 0 || minutes < 0 || (!regex && pattern.find(u"rgx: ") != std::u16string::npos)) {
        return 0;
    }
    const auto back = core::ReadRuleEntry(core::FormatRuleEntry(points, minutes, regex, pattern));
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(back->points == points);
    FUZZ_CHECK(back->minutes == minutes);
    FUZZ_CHECK(back->kind == (regex ? core::RuleKind::Regex : core::RuleKind::Plain));
    FUZZ_CHECK(back->pattern == pattern);
    return 0;
}
