// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_collation.h"

namespace dwellmark::core {

enum class RuleKind { Plain, Regex };

// A point rule as read back from its entry: the rule list's text is the only store of rules.
struct PointRule {
    std::int32_t points = 0;   // never 0 for a usable rule
    std::int32_t minutes = 0;  // never negative for a usable rule
    RuleKind kind = RuleKind::Plain;
    std::u16string pattern;

    bool operator==(const PointRule&) const = default;
};

// The pattern the editor stores: every character up to U+0020 (blanks and control
// characters) removed from both ends; inner blanks stay.
std::u16string TrimRulePattern(std::u16string_view text);

// The entry text for the editor's values: "10pts 1min pos: Report.txt",
// "-20pts 15min rgx: ^News".
std::u16string FormatRuleEntry(std::int32_t points, std::int32_t minutes, bool regex,
                               std::u16string_view pattern);

// Reads an entry back the way the scoring does at every tick, tolerating hand-edited
// entries; nullopt when the entry is not a usable rule (points 0 or minutes below 0).
std::optional<PointRule> ReadRuleEntry(std::u16string_view entry);

// Where `entry` goes in the sorted rule list `entries` (ascending by `collation`, ignoring
// case): after every entry that sorts before it or with it, so equal entries keep the order
// in which they were added.
std::size_t SortedRuleInsertPosition(const std::vector<std::u16string>& entries,
                                     std::u16string_view entry, const TextCollation& collation);

// `entries` in rule-list order, as if each had been added one after the other.
std::vector<std::u16string> SortRuleEntries(std::vector<std::u16string> entries,
                                            const TextCollation& collation);

}  // namespace dwellmark::core
