// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/keyed_map.h"
#include "core/text.h"
#include "core/usage_ledger.h"

using namespace dwellmark::core;

namespace {

std::vector<std::pair<std::u16string, int>> entries(const CountMap& map)
{
    std::vector<std::pair<std::u16string, int>> out;
    map.forEach([&](const std::u16string& k, int v) { out.emplace_back(k, v); });
    return out;
}

using Entries = std::vector<std::pair<std::u16string, int>>;

}  // namespace

TEST(KeyedMap, EnumeratesInFirstInsertionOrderAndReplacesValuesInPlace)
{
    CountMap map;
    map.set(u"b", 1);
    map.set(u"a", 2);
    map.set(u"", 3);
    map.set(u"b", 4);
    map.set(u"B", 5);
    EXPECT_EQ(entries(map), (Entries{{u"b", 4}, {u"a", 2}, {u"", 3}, {u"B", 5}}));
    EXPECT_EQ(map.positionOf(u"a"), 1u);
    EXPECT_EQ(map.positionOf(u"A"), CountMap::npos);
    EXPECT_EQ(map.keyAt(3), u"B");
    EXPECT_EQ(map.valueAt(0), 4);
    EXPECT_EQ(map.valueOr(u"missing", -1), -1);
    EXPECT_EQ(map.find(u"missing"), nullptr);
    ASSERT_NE(map.find(u""), nullptr);
    EXPECT_EQ(*map.find(u""), 3);

    const auto before = map.generation();
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_NE(map.generation(), before);
    map.set(u"a", 7);
    EXPECT_EQ(entries(map), (Entries{{u"a", 7}}));
}

TEST(KeyedMap, GrowsToManyKeysWithoutLosingAny)
{
    CountMap map;
    for (int i = 0; i < 20000; ++i) map.set(decimal(i) + u" | key", i);
    // Long keys are stored apart from the packed short ones.
    const std::u16string longKey(70000, u'x');
    map.set(longKey, -1);
    ASSERT_EQ(map.size(), 20001u);
    for (int i = 0; i < 20000; i += 7) {
        EXPECT_EQ(map.valueOr(decimal(i) + u" | key", -5), i);
        EXPECT_EQ(map.keyAt(static_cast<std::size_t>(i)), decimal(i) + u" | key");
    }
    EXPECT_EQ(map.valueOr(longKey, 0), -1);
}

TEST(KeyedMap, MapsOnOneSpaceShareKeysButNotEntries)
{
    UsageLedger ledger;
    ledger.dictWindows.set(u"A | a", 5);
    ledger.dictWindows.set(u"B | b", 6);
    ledger.dictWindowsLastAccess.set(u"B | b", u"10:00");
    ledger.dictPointWindows.set(u"A | a", 9);
    EXPECT_FALSE(ledger.dictWindowsLastAccess.contains(u"A | a"));
    EXPECT_EQ(ledger.dictWindowsLastAccess.positionOf(ledger.dictWindows, 1), 0u);
    EXPECT_EQ(ledger.dictWindowsLastAccess.positionOf(ledger.dictWindows, 0), TextMap::npos);
    // A map on another space finds the same key by its text.
    CountMap other;
    other.set(u"B | b", 1);
    EXPECT_EQ(other.positionOf(ledger.dictWindowsLastAccess, 0), 0u);
    EXPECT_EQ(other.positionOf(ledger.dictWindows, 0), CountMap::npos);

    // Emptying one map leaves the others whole; emptying all of them starts the space afresh.
    ledger.dictWindows.clear();
    EXPECT_EQ(*ledger.dictWindowsLastAccess.find(u"B | b"), u"10:00");
    EXPECT_EQ(ledger.dictPointWindows.valueOr(u"A | a", 0), 9);
    ledger.dictWindowsLastAccess.clear();
    ledger.dictPointWindows.clear();
    ledger.dictWindows.set(u"C | c", 1);
    ledger.dictPointWindows.set(u"A | a", 2);
    EXPECT_EQ(entries(ledger.dictWindows), (Entries{{u"C | c", 1}}));
    EXPECT_EQ(entries(ledger.dictPointWindows), (Entries{{u"A | a", 2}}));
}

TEST(KeyedMap, CopiesAndAssignmentsKeepTheirOwnEntries)
{
    UsageLedger ledger;
    ledger.dictWindows.set(u"A | a", 1);
    CountMap copy = ledger.dictWindows;  // shares the space
    copy.set(u"B | b", 2);
    EXPECT_EQ(entries(ledger.dictWindows), (Entries{{u"A | a", 1}}));

    CountMap separate;
    separate.set(u"Z | z", 26);
    ledger.dictPointWindows = separate;  // another space: the entries are copied over
    separate.clear();
    EXPECT_EQ(entries(ledger.dictPointWindows), (Entries{{u"Z | z", 26}}));
    EXPECT_EQ(ledger.dictWindows.positionOf(ledger.dictPointWindows, 0), CountMap::npos);

    ledger.dictWindows = std::move(copy);  // same space: taken over
    EXPECT_EQ(entries(ledger.dictWindows), (Entries{{u"A | a", 1}, {u"B | b", 2}}));
    CountMap moved = std::move(ledger.dictWindows);
    EXPECT_EQ(entries(moved), (Entries{{u"A | a", 1}, {u"B | b", 2}}));
    ledger.dictPointWindows.clear();
    // The keys live on while any map holds them.
    EXPECT_EQ(moved.keyAt(1), u"B | b");
}
