// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/point_rule.h"

namespace dwellmark::core {

// What becomes of a window whose key a privacy rule matches.
enum class PrivacyAction : std::uint8_t {
    HideTitle,       // kept as "(private) | program": the program and its time still count
    CountAsPrivate,  // charged to nothing; the journal marks a private span
    DontRecord,      // as if Dwellmark were not running: nothing anywhere
};

// A pattern (a piece of text or a regular expression) tested against the window key
// "title | program" as the point rules test theirs, and what to do on a match.
struct PrivacyRule {
    PrivacyAction action = PrivacyAction::HideTitle;
    RuleKind kind = RuleKind::Plain;
    std::u16string pattern;

    bool operator==(const PrivacyRule&) const = default;
};

struct PrivacyRules {
    std::vector<PrivacyRule> rules;
    // "Record no window titles": every key that is kept becomes "(untitled) | program".
    bool recordNoTitles = false;

    // With nothing set, the tick and every file stay as they are without privacy rules.
    bool empty() const { return rules.empty() && !recordNoTitles; }
    bool operator==(const PrivacyRules&) const = default;
};

// privacy.txt, beside the data files: one rule a line, "hide pos: text",
// "private rgx: ^Inbox", "skip pos: text", and the line "no titles" for the switch. Blank lines
// and lines starting with '#' are notes; other lines are not understood and are left out.
inline constexpr std::u16string_view kPrivacyFileName = u"privacy.txt";
// Far beyond any list a person keeps; a larger file is refused, not read.
inline constexpr std::uint64_t kMaxPrivacyFileBytes = std::uint64_t{1} << 20;

// The line for one rule, and back; nullopt for a line that is no rule.
std::u16string FormatPrivacyRule(const PrivacyRule& rule);
std::optional<PrivacyRule> ParsePrivacyRule(std::u16string_view line);

struct PrivacyFile {
    PrivacyRules rules;
    std::size_t linesNotUnderstood = 0;
};

// The rules of a file's text, in file order.
PrivacyFile ParsePrivacyText(std::u16string_view text);
// The file's lines, each ended by CR LF, in the ANSI code page (UTF-8 with its mark where that
// cannot hold a pattern); nothing set gives zero bytes.
std::string EncodePrivacyRules(const PrivacyRules& rules);
// Throws FileError naming the file and the reason, also when it is no regular file or is larger
// than kMaxPrivacyFileBytes.
PrivacyFile ReadPrivacyFile(const std::string& path);
// Replaces the file as a whole, as the other data files; throws FileError.
void WritePrivacyFile(const PrivacyRules& rules, const std::string& path);

// The choices the page offers, off until the user picks one: each adds its rules.
struct PrivacyPreset {
    std::u16string name;
    std::vector<PrivacyRule> rules;
};
const std::vector<PrivacyPreset>& PrivacyPresets();

}  // namespace dwellmark::core
