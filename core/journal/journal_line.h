// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dwellmark::core {

// The journal keeps one file per local day and machine, one line per run of samples:
//
//   HH:MM:SS+HH:MM <TAB> samples <TAB> sign <TAB> window key <TAB> application key <LF>
//   HH:MM:SS+HH:MM <TAB> samples <TAB> away|paused|private <LF>
//
// The time is the local start of the run with the clock's offset from UTC; the sign is "+"
// (a positive point rule matched), "-" (a negative one), "+-" (both) or "." (none). The keys
// are UTF-8; a backslash, a tab, a CR or an LF in them is written \\, \t, \r or \n, another
// control character \xHH, and a surrogate without its partner \uHHHH, so that every key
// stays on its line and in its field and comes back exactly. Lines of another shape (a line
// torn by a kill, a kind of a later version) are skipped by readers.

enum class RuleSign : std::uint8_t { None, Positive, Negative, Both };
// Private: a window that a privacy rule counts as private time, charged to nothing.
enum class JournalKind : std::uint8_t { Window, Away, Paused, Private };

inline bool CountsAsEconomized(RuleSign sign)
{
    return sign == RuleSign::Positive || sign == RuleSign::Both;
}
inline bool CountsAsWasted(RuleSign sign)
{
    return sign == RuleSign::Negative || sign == RuleSign::Both;
}

// One line, decoded.
struct JournalLine {
    int secondOfDay = 0;  // local start, 0 .. 86399
    int utcOffsetSeconds = 0;
    std::int32_t samples = 0;  // at least 1
    JournalKind kind = JournalKind::Window;
    RuleSign sign = RuleSign::None;
    std::u16string windowKey;  // empty for away, paused and private spans
    std::u16string applicationKey;
    bool operator==(const JournalLine&) const = default;
};

// One line split into its fields, the keys still escaped (views into the line).
struct JournalFields {
    int secondOfDay = 0;
    int utcOffsetSeconds = 0;
    std::int32_t samples = 0;
    JournalKind kind = JournalKind::Window;
    RuleSign sign = RuleSign::None;
    std::string_view windowKey;
    std::string_view applicationKey;
};

// Appends `text` escaped as the journal writes keys.
void AppendJournalEscaped(std::string& out, std::u16string_view text);
// The key an escaped field stands for; nullopt for an escape the journal does not know.
// Bytes that are no UTF-8 decode as U+FFFD.
std::optional<std::u16string> UnescapeJournalField(std::string_view field);
// The same as UTF-8 for reports, a lone surrogate becoming U+FFFD.
std::optional<std::string> UnescapeJournalFieldUtf8(std::string_view field);

// Appends the line and its LF.
void AppendJournalLine(std::string& out, const JournalLine& line);
// `line` without its LF (a CR before it is allowed). Nullopt for a line of another shape.
std::optional<JournalFields> SplitJournalLine(std::string_view line);
std::optional<JournalLine> ParseJournalLine(std::string_view line);

}  // namespace dwellmark::core
