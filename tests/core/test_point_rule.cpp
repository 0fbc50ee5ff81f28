// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>

#include "core/point_rule.h"
#include "core/text.h"

using namespace dwellmark::core;

namespace {

// Orders by ASCII letters folded to lower case, which is all these tests need of a locale.
class AsciiFoldCollation final : public TextCollation {
public:
    int compareIgnoreCase(std::u16string_view a, std::u16string_view b) const override
    {
        const std::u16string la = toLower(a), lb = toLower(b);
        return la.compare(lb);
    }
    std::u16string toLower(std::u16string_view text) const override
    {
        std::u16string out(text);
        for (char16_t& c : out)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        return out;
    }
};

PointRule rule(std::int32_t points, std::int32_t minutes, RuleKind kind, std::u16string pattern)
{
    return PointRule{points, minutes, kind, std::move(pattern)};
}

}  // namespace

namespace dwellmark::core {
void PrintTo(const PointRule& r, std::ostream* os)
{
    *os << r.points << "pts " << r.minutes << "min " << (r.kind == RuleKind::Regex ? "rgx" : "pos")
        << " '" << toUtf8(r.pattern) << "'";
}
}  // namespace dwellmark::core

TEST(RuleEntry, FormatsTheEditorValues)
{
    EXPECT_EQ(FormatRuleEntry(10, 1, false, u"Report.txt"), u"10pts 1min pos: Report.txt");
    EXPECT_EQ(FormatRuleEntry(-20, 15, true, u"^News"), u"-20pts 15min rgx: ^News");
    EXPECT_EQ(FormatRuleEntry(100, 999, false, u"a b"), u"100pts 999min pos: a b");
    EXPECT_EQ(FormatRuleEntry(-100, 0, true, u"x"), u"-100pts 0min rgx: x");
}

TEST(RuleEntry, TrimsOnlyTheEndsOfThePattern)
{
    EXPECT_EQ(TrimRulePattern(u" Report "), u"Report");
    EXPECT_EQ(TrimRulePattern(u"\t\r\n a  b \x01"), u"a  b");
    EXPECT_EQ(TrimRulePattern(u" \t "), u"");
    // U+00A0 is above the blank and stays.
    EXPECT_EQ(TrimRulePattern(u"\u00A0x\u00A0"), u"\u00A0x\u00A0");
}

TEST(RuleEntry, ReadsEntriesBack)
{
    const struct {
        std::u16string entry;
        std::optional<PointRule> rule;
    } cases[] = {
        // The three documented examples.
        {u"10pts 1min pos: Report.txt", rule(10, 1, RuleKind::Plain, u"Report.txt")},
        {u"-20pts 15min rgx: ^News", rule(-20, 15, RuleKind::Regex, u"^News")},
        {u"5pts 0min Editor", rule(5, 0, RuleKind::Plain, u"Editor")},
        // "rgx: " anywhere in the rest wins over the plain prefix.
        {u"10pts 1min pos: a rgx: b", rule(10, 1, RuleKind::Regex, u"a rgx: b")},
        // Without a prefix the rest is the pattern; with "pos: " anywhere in it, the rest loses
        // its first five characters, whatever they are.
        {u"10pts 1min Report.txt", rule(10, 1, RuleKind::Plain, u"Report.txt")},
        {u"10pts 1min x pos: y", rule(10, 1, RuleKind::Plain, u": y")},
        // Points 0, or no readable points: not a usable rule.
        {u"0pts 1min pos: Report", std::nullopt},
        {u"pts 1min pos: Report", std::nullopt},
        {u"abcpts 1min pos: Report", std::nullopt},
        {u"10 1min pos: Report", std::nullopt},
        {u"", std::nullopt},
        {u"99999999999pts 1min pos: x", std::nullopt},
        // Leading blanks and a plus sign are part of a number; anything after the digits is not.
        {u"  +7pts 2min pos: x", rule(7, 2, RuleKind::Plain, u"x")},
        {u"7 pts 2min pos: x", std::nullopt},
        {u"-2147483648pts 1min pos: x", rule(-2147483647 - 1, 1, RuleKind::Plain, u"x")},
        // Minutes below 0: not usable; unreadable minutes count as 0.
        {u"10pts -5min pos: x", std::nullopt},
        {u"10pts xmin pos: x", rule(10, 0, RuleKind::Plain, u"x")},
        {u"10pts  3min pos: x", rule(10, 3, RuleKind::Plain, u"x")},
        // No "min" at all, or "min" before "pts": the count is not positive, so 0 minutes; the
        // rest then drops three characters from the start.
        {u"10pts pos: x", rule(10, 0, RuleKind::Plain, u"s: x")},
        {u"10pts", rule(10, 0, RuleKind::Plain, u"ts")},
        {u"minus5pts 1min pos: x", std::nullopt},
        {u"5pts min pos: x", rule(5, 0, RuleKind::Plain, u"x")},
        // The first "min " counts, even inside the pattern.
        {u"5pts 1min pos: admin tool", rule(5, 1, RuleKind::Plain, u"admin tool")},
        {u"5pts 1minute pos: x", rule(5, 1, RuleKind::Plain, u"nute pos: x")},
        // A prefix with nothing after it leaves an empty pattern.
        {u"5pts 1min rgx: ", rule(5, 1, RuleKind::Regex, u"")},
        {u"5pts 1min pos:", rule(5, 1, RuleKind::Plain, u"pos:")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadRuleEntry(c.entry), c.rule) << toUtf8(c.entry);
    }
}

TEST(RuleEntry, EveryEditorEntryReadsBackAsItsValues)
{
    for (int points : {-100, -10, 10, 100}) {
        for (int minutes : {0, 1, 999}) {
            for (bool regex : {false, true}) {
                const std::u16string pattern = u"pos: min pts Report";
                const std::u16string entry = FormatRuleEntry(points, minutes, regex, pattern);
                const auto read = ReadRuleEntry(entry);
                ASSERT_TRUE(read) << toUtf8(entry);
                EXPECT_EQ(read->points, points);
                EXPECT_EQ(read->minutes, minutes);
                // A plain pattern holding "rgx: " would turn into a regular expression; this one
                // holds only "pos: ", which the plain prefix shadows.
                EXPECT_EQ(read->kind, regex ? RuleKind::Regex : RuleKind::Plain);
                EXPECT_EQ(read->pattern, pattern) << toUtf8(entry);
            }
        }
    }
}

TEST(RuleList, InsertsAtTheSortedPlaceIgnoringCase)
{
    const AsciiFoldCollation collation;
    std::vector<std::u16string> list;
    const std::u16string added[] = {u"5pts 1min pos: b", u"10pts 1min pos: a",
                                    u"5PTS 1min pos: B", u"-20pts 15min rgx: ^News",
                                    u"5pts 1min pos: b", u""};
    for (const auto& entry : added) {
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(
                                       SortedRuleInsertPosition(list, entry, collation)),
                    entry);
    }
    const std::vector<std::u16string> expected = {
        u"", u"-20pts 15min rgx: ^News", u"10pts 1min pos: a",
        // Equal entries stand side by side, in the order they were added.
        u"5pts 1min pos: b", u"5PTS 1min pos: B", u"5pts 1min pos: b"};
    EXPECT_EQ(list, expected);

    std::vector<std::u16string> unsorted(std::begin(added), std::end(added));
    EXPECT_EQ(SortRuleEntries(unsorted, collation), expected);
}
