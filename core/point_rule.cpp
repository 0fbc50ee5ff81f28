// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/point_rule.h"

#include <algorithm>
#include <limits>

#include "core/text.h"

namespace dwellmark::core {

namespace {

// Optional leading blanks, an optional sign and decimal digits with nothing after them, within
// the 32-bit range; anything else counts as 0.
std::int32_t numberOrZero(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size()) return 0;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9') return 0;
        value = value * 10 + (c - u'0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return 0;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<std::int32_t>(value);
}

// 1-based position of the first `needle`, 0 when absent.
std::size_t positionOf(std::u16string_view text, std::u16string_view needle)
{
    const std::size_t at = text.find(needle);
    return at == std::u16string_view::npos ? 0 : at + 1;
}

// `count` characters from 1-based `position`, or as many as are left.
std::u16string_view charactersFrom(std::u16string_view text, std::int64_t position,
                                   std::int64_t count)
{
    if (count <= 0 || position < 1 || position > static_cast<std::int64_t>(text.size())) return {};
    return text.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(count));
}

std::u16string_view withoutFirst(std::u16string_view text, std::size_t count)
{
    return count >= text.size() ? std::u16string_view{} : text.substr(count);
}

constexpr std::u16string_view kRegexPrefix = u"rgx: ";
constexpr std::u16string_view kPlainPrefix = u"pos: ";

}  // namespace

std::u16string TrimRulePattern(std::u16string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text[begin] <= u' ') ++begin;
    while (end > begin && text[end - 1] <= u' ') --end;
    return std::u16string(text.substr(begin, end - begin));
}

std::u16string FormatRuleEntry(std::int32_t points, std::int32_t minutes, bool regex,
                               std::u16string_view pattern)
{
    std::u16string entry = decimal(points);
    entry += u"pts ";
    entry += decimal(minutes);
    entry += u"min ";
    entry += regex ? kRegexPrefix : kPlainPrefix;
    entry += pattern;
    return entry;
}

std::optional<PointRule> ReadRuleEntry(std::u16string_view entry)
{
    PointRule rule;
    const std::int64_t p = static_cast<std::int64_t>(positionOf(entry, u"pts"));
    rule.points = numberOrZero(charactersFrom(entry, 1, p - 1));
    if (rule.points == 0) return std::nullopt;

    const std::int64_t q = static_cast<std::int64_t>(positionOf(entry, u"min"));
    const std::int64_t minutesLength = q - p - 4;
    rule.minutes =
        minutesLength > 0 ? numberOrZero(charactersFrom(entry, p + 4, minutesLength)) : 0;
    if (rule.minutes < 0) return std::nullopt;

    const std::size_t r = positionOf(entry, u"min ");
    const std::u16string_view rest = withoutFirst(entry, r + 3);
    if (rest.find(kRegexPrefix) != std::u16string_view::npos) {
        rule.kind = RuleKind::Regex;
        rule.pattern = withoutFirst(rest, kRegexPrefix.size());
    } else if (rest.find(kPlainPrefix) != std::u16string_view::npos) {
        rule.pattern = withoutFirst(rest, kPlainPrefix.size());
    } else {
        rule.pattern = rest;
    }
    return rule;
}

std::size_t SortedRuleInsertPosition(const std::vector<std::u16string>& entries,
                                     std::u16string_view entry, const TextCollation& collation)
{
    const auto at = std::upper_bound(entries.begin(), entries.end(), entry,
                                     [&](std::u16string_view value, const std::u16string& element) {
                                         return collation.compareIgnoreCase(value, element) < 0;
                                     });
    return static_cast<std::size_t>(at - entries.begin());
}

std::vector<std::u16string> SortRuleEntries(std::vector<std::u16string> entries,
                                            const TextCollation& collation)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const std::u16string& a, const std::u16string& b) {
                         return collation.compareIgnoreCase(a, b) < 0;
                     });
    return entries;
}

}  // namespace dwellmark::core
