// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "core/report_views.h"
#include "core/text.h"
#include "core/time_text.h"
#include "core/usage_ledger.h"

using namespace dwellmark::core;

namespace {

using Lines = std::vector<std::u16string>;

// The exchange sort the views were first written with: the behaviour every faster sort must
// reproduce.
template <class Key, class Value>
void ExchangeSort(std::vector<Key>& keys, std::vector<Value>& values)
{
    const std::size_t n = values.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j + 1 < n - i; ++j) {
            if (values[j] > values[j + 1]) {
                std::swap(values[j], values[j + 1]);
                std::swap(keys[j], keys[j + 1]);
            }
        }
    }
}

// The views built step by step the slow way, as a reference.
ReportLines ReferenceReport(ReportOrder order, const CountMap& counts, const TextMap& lastAccess)
{
    ReportLines out;
    std::int32_t total = 0;
    if (order == ReportOrder::TimeSpent) {
        std::vector<std::u16string> keys;
        std::vector<std::int32_t> values;
        counts.forEach([&](const std::u16string& k, std::int32_t v) {
            keys.push_back(k);
            values.push_back(v);
        });
        ExchangeSort(keys, values);
        for (std::size_t i = keys.size(); i-- > 0;) {
            const std::int32_t seconds = SamplesToSeconds(values[i]);
            out.lines.push_back(TotalSecToHMS(seconds) + u" " + keys[i] + u" [Last Access: " +
                                lastAccess.valueOr(keys[i], u"") + u"]");
            total = static_cast<std::int32_t>(static_cast<std::uint32_t>(total) +
                                              static_cast<std::uint32_t>(seconds));
        }
    } else {
        std::vector<std::u16string> keys, values;
        lastAccess.forEach([&](const std::u16string& k, const std::u16string& v) {
            keys.push_back(k);
            values.push_back(v);
        });
        ExchangeSort(keys, values);
        for (std::size_t i = keys.size(); i-- > 0;) {
            const std::int32_t seconds = SamplesToSeconds(counts.valueOr(keys[i], 0));
            out.lines.push_back(u" [" + values[i] + u"] " + TotalSecToHMS(seconds) + u" " +
                                keys[i]);
            total = static_cast<std::int32_t>(static_cast<std::uint32_t>(total) +
                                              static_cast<std::uint32_t>(seconds));
        }
    }
    out.totalSeconds = total;
    return out;
}

struct Record {
    std::u16string key;
    std::int32_t samples;        // < 0: no entry in the counts map
    const char16_t* lastAccess;  // nullptr: no entry in the last-access map
};

void Fill(UsageLedger& ledger, const std::vector<Record>& records)
{
    for (const auto& r : records) {
        if (r.samples >= 0) ledger.dictWindows.set(r.key, r.samples);
        if (r.lastAccess) ledger.dictWindowsLastAccess.set(r.key, r.lastAccess);
    }
}

}  // namespace

TEST(ReportViews, BuildBothOrdersWithTheirTotals)
{
    const struct {
        const char* name;
        std::vector<Record> records;
        Lines timeSpent;
        Lines lastAccess;
        std::int32_t timeSpentTotal, lastAccessTotal;
    } cases[] = {
        {"empty ledger", {}, {}, {}, 0, 0},
        {"one window",
         {{u"Report.txt - Editor | editor.exe", 104, u"14:03"}},
         {u"00:05:12 Report.txt - Editor | editor.exe [Last Access: 14:03]"},
         {u" [14:03] 00:05:12 Report.txt - Editor | editor.exe"},
         312,
         312},
        {"a hundred hours and more",
         {{u"A | a", 120000, u"09:00"}, {u"B | b", 1234567, u"09:01"}},
         {u"1028:48:21 B | b [Last Access: 09:01]", u"100:00:00 A | a [Last Access: 09:00]"},
         {u" [09:01] 1028:48:21 B | b", u" [09:00] 100:00:00 A | a"},
         4063701,
         4063701},
        {"no date in last access: 23:58 sorts above 00:03",
         {{u"Late | x", 1, u"23:58"}, {u"Early | x", 2, u"00:03"}},
         {u"00:00:06 Early | x [Last Access: 00:03]", u"00:00:03 Late | x [Last Access: 23:58]"},
         {u" [23:58] 00:00:03 Late | x", u" [00:03] 00:00:06 Early | x"},
         9,
         9},
        {"keys present in one map only",
         {{u"Counted | x", 5, nullptr}, {u"Seen | x", -1, u"10:00"}, {u"Both | x", 1, u"09:00"}},
         {u"00:00:15 Counted | x [Last Access: ]", u"00:00:03 Both | x [Last Access: 09:00]"},
         {u" [10:00] 00:00:00 Seen | x", u" [09:00] 00:00:03 Both | x"},
         18,
         3},
        {"equal values: reverse of the order the keys came in",
         {{u"first | x", 7, u"12:00"}, {u"second | x", 7, u"12:00"}, {u"third | x", 7, u"12:00"}},
         {u"00:00:21 third | x [Last Access: 12:00]", u"00:00:21 second | x [Last Access: 12:00]",
          u"00:00:21 first | x [Last Access: 12:00]"},
         {u" [12:00] 00:00:21 third | x", u" [12:00] 00:00:21 second | x",
          u" [12:00] 00:00:21 first | x"},
         63,
         63},
        {"texts compared code unit by code unit, a prefix first",
         {{u"a", 1, u"9"}, {u"b", 2, u"10:00"}, {u"c", 3, u"10"}, {u"d", 4, u""}},
         {u"00:00:12 d [Last Access: ]", u"00:00:09 c [Last Access: 10]",
          u"00:00:06 b [Last Access: 10:00]", u"00:00:03 a [Last Access: 9]"},
         {u" [9] 00:00:03 a", u" [10:00] 00:00:06 b", u" [10] 00:00:09 c", u" [] 00:00:12 d"},
         30,
         30},
    };
    for (const auto& c : cases) {
        UsageLedger ledger;
        Fill(ledger, c.records);
        const auto bySpent = SortAndShow(ledger.dictWindows, ledger.dictWindowsLastAccess);
        const auto byAccess = SortByTimeAndShow(ledger.dictWindows, ledger.dictWindowsLastAccess);
        EXPECT_EQ(bySpent.lines, c.timeSpent) << c.name;
        EXPECT_EQ(byAccess.lines, c.lastAccess) << c.name;
        EXPECT_EQ(bySpent.totalSeconds, c.timeSpentTotal) << c.name;
        EXPECT_EQ(byAccess.totalSeconds, c.lastAccessTotal) << c.name;
        EXPECT_EQ(TotalSecToHMS(bySpent.totalSeconds), TotalSecToHMS(c.timeSpentTotal)) << c.name;
    }
}

// Random ledgers full of ties, negative and huge counts, in maps that share a key space and
// maps that do not: the fast build must give what the exchange sort gives, line for line.
TEST(ReportViews, MatchTheExchangeSortOnRandomLedgers)
{
    std::mt19937 random(20261215);
    for (int round = 0; round < 60; ++round) {
        UsageLedger shared;
        CountMap counts;
        TextMap lastAccess;
        const int keys = static_cast<int>(random() % 120);
        for (int i = 0; i < keys; ++i) {
            const std::u16string key = u"w" + decimal(random() % 150) + u" | app";
            const int kind = static_cast<int>(random() % 10);
            const std::int32_t samples = kind == 0 ? static_cast<std::int32_t>(random())
                                                   : static_cast<std::int32_t>(random() % 6) - 1;
            const std::u16string last = LastAccessText(static_cast<int>(random() % 3) * 11,
                                                       static_cast<int>(random() % 2) * 59);
            if (kind != 1) {
                shared.dictWindows.set(key, samples);
                counts.set(key, samples);
            }
            if (kind != 2) {
                shared.dictWindowsLastAccess.set(key, last);
                lastAccess.set(key, last);
            }
        }
        for (ReportOrder order : {ReportOrder::TimeSpent, ReportOrder::LastAccess}) {
            for (const auto* pair : {&shared.dictWindows, &counts}) {
                const TextMap& last = pair == &counts ? lastAccess : shared.dictWindowsLastAccess;
                const auto expected = ReferenceReport(order, *pair, last);
                const auto got = order == ReportOrder::TimeSpent ? SortAndShow(*pair, last)
                                                                 : SortByTimeAndShow(*pair, last);
                ASSERT_EQ(got.lines, expected.lines) << "round " << round;
                ASSERT_EQ(got.totalSeconds, expected.totalSeconds) << "round " << round;
            }
        }
    }
}

TEST(StableSortByValue, GivesTheExchangeSortResult)
{
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        const std::size_t n = random() % 60;
        std::vector<int> keys(n), intValues(n), keysCopy;
        std::vector<std::u16string> textValues(n);
        for (std::size_t i = 0; i < n; ++i) {
            keys[i] = static_cast<int>(i);
            intValues[i] = static_cast<int>(random() % 5) - 2;
            textValues[i] =
                random() % 4 == 0 ? u"" : LastAccessText(static_cast<int>(random() % 3), 0);
        }
        auto k1 = keys, k2 = keys;
        auto v1 = intValues, v2 = intValues;
        StableSortByValue(k1, v1);
        ExchangeSort(k2, v2);
        EXPECT_EQ(k1, k2);
        EXPECT_EQ(v1, v2);
        auto k3 = keys, k4 = keys;
        auto t3 = textValues, t4 = textValues;
        StableSortByValue(k3, t3);
        ExchangeSort(k4, t4);
        EXPECT_EQ(k3, k4);
        EXPECT_EQ(t3, t4);
    }
}

TEST(ReportSnapshot, KeepsItsTextWhileTheLedgerMovesOn)
{
    UsageLedger ledger;
    Fill(ledger, {{u"A | a", 2, u"10:00"}, {u"B | b", 1, u"10:01"}});
    const auto snap = ReportSnapshot::Build(ReportOrder::TimeSpent, ledger.dictWindows,
                                            ledger.dictWindowsLastAccess);
    ledger.dictWindows.set(u"B | b", 50);
    ledger.dictWindowsLastAccess.set(u"A | a", u"11:11");
    ledger.dictWindows.set(u"C | c", 9);
    ASSERT_EQ(snap.lineCount(), 2u);
    EXPECT_EQ(snap.line(0), u"00:00:06 A | a [Last Access: 10:00]");
    EXPECT_EQ(snap.line(1), u"00:00:03 B | b [Last Access: 10:01]");
    EXPECT_EQ(snap.line(2), u"");
    EXPECT_EQ(snap.totalSeconds(), 9);

    // Emptying the map that drove it leaves no line to show.
    ledger.dictWindows.clear();
    EXPECT_FALSE(snap.isCurrent());
    EXPECT_EQ(snap.lineCount(), 0u);
    EXPECT_EQ(snap.line(0), u"");
}

TEST(ReportSnapshot, PointsAtTheLongestLine)
{
    UsageLedger ledger;
    Fill(ledger, {{u"short | a", 5, u"10:00"},
                  {u"a much longer title | a", 1, u"10:00"},
                  {u"mid | a", 400000, u"10:00"}});
    for (ReportOrder order : {ReportOrder::TimeSpent, ReportOrder::LastAccess}) {
        const auto snap =
            ReportSnapshot::Build(order, ledger.dictWindows, ledger.dictWindowsLastAccess);
        std::size_t longest = 0;
        for (std::size_t i = 0; i < snap.lineCount(); ++i) {
            if (snap.line(i).size() > snap.line(longest).size()) longest = i;
        }
        EXPECT_EQ(snap.line(snap.longestLine()).size(), snap.line(longest).size());
    }
    EXPECT_EQ(ReportSnapshot().longestLine(), ReportSnapshot::npos);
    EXPECT_EQ(ReportSnapshot().lineCount(), 0u);
}
