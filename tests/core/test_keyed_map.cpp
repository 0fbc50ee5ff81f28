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

TEST(KeyedMap, KeysOfEveryKindOfCodeUnitComeBackExactly)
{
    // Keys that fit one byte per unit and keys that do not are kept in different forms; the
    // edge is U+00FF against U+0100, and a text must not equal its one-byte look-alike.
    const std::u16string keys[] = {
        u"",           u"plain | a",        u"caf\u00E9 \u00FF | b", u"\u0100 | c",
        u"\u4E2D | d", u"\uFEFFmarked | e", u"\xD83D\xDE00 | f",     u"\xD800 lone | g",
        u"\u00E9",     u"e\u0301",
    };
    CountMap map;
    int value = 0;
    for (const auto& key : keys) map.set(key, value++);
    ASSERT_EQ(map.size(), std::size(keys));
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(std::u16string(map.keyAt(i)), keys[i]) << i;
        EXPECT_EQ(map.keyAt(i).size(), keys[i].size()) << i;
        EXPECT_EQ(map.positionOf(keys[i]), i) << i;
    }
    EXPECT_EQ(map.positionOf(u"\u0101 | c"), CountMap::npos);  // differs only in the high byte
    EXPECT_EQ(map.positionOf(u"\u01E9"), CountMap::npos);
}

TEST(KeyedMap, MapsThatAddSharedKeysInAnotherOrderKeepTheirOwnPositions)
{
    // The first map to add keys numbers them; another map on the space that adds them in a
    // different order, or skips some, must still answer by its own positions, also when the
    // first one goes on adding.
    UsageLedger ledger;
    for (int i = 0; i < 100; ++i) ledger.dictWindows.set(decimal(i) + u" | w", i);
    for (int i = 99; i >= 0; i -= 3) ledger.dictPointWindows.set(decimal(i) + u" | w", -i);
    ledger.dictPointWindows.set(u"only points | w", 7);
    for (int i = 100; i < 150; ++i) ledger.dictWindows.set(decimal(i) + u" | w", i);
    ledger.dictWindowsLastAccess.set(u"120 | w", u"12:00");
    ledger.dictWindowsLastAccess.set(u"3 | w", u"03:00");

    ASSERT_EQ(ledger.dictWindows.size(), 150u);
    for (int i = 0; i < 150; ++i) {
        const auto pos = static_cast<std::size_t>(i);
        EXPECT_EQ(std::u16string(ledger.dictWindows.keyAt(pos)), decimal(i) + u" | w");
        EXPECT_EQ(ledger.dictWindows.valueOr(decimal(i) + u" | w", -1), i);
    }
    EXPECT_FALSE(ledger.dictWindows.contains(u"only points | w"));
    EXPECT_EQ(ledger.dictPointWindows.size(), 35u);
    EXPECT_EQ(std::u16string(ledger.dictPointWindows.keyAt(0)), u"99 | w");
    EXPECT_EQ(ledger.dictPointWindows.valueOr(u"0 | w", 1), 0);
    EXPECT_EQ(ledger.dictPointWindows.positionOf(ledger.dictWindows, 96), 1u);
    EXPECT_EQ(ledger.dictPointWindows.positionOf(ledger.dictWindows, 97), CountMap::npos);
    EXPECT_EQ(ledger.dictWindowsLastAccess.positionOf(ledger.dictWindows, 3), 1u);
    EXPECT_EQ(*ledger.dictWindowsLastAccess.find(u"120 | w"), u"12:00");
    EXPECT_EQ(ledger.dictWindows.positionOf(ledger.dictWindowsLastAccess, 0), 120u);
}

TEST(TextMap, ValuesStayTheirOwnWhenManyEntriesShareThem)
{
    TextMap map;
    for (int i = 0; i < 50; ++i) map.set(decimal(i), i % 2 ? u"10:00" : u"11:00");
    map.set(u"7", u"");
    map.set(u"8", u"a long last-access text that is no time of day at all");
    TextMap copy = map;
    map.set(u"9", u"12:00");
    EXPECT_EQ(*map.find(u"9"), u"12:00");
    EXPECT_EQ(*copy.find(u"9"), u"10:00");
    EXPECT_EQ(*copy.find(u"7"), u"");
    EXPECT_EQ(copy.valueAt(8), u"a long last-access text that is no time of day at all");
    copy.set(u"10", u"a long last-access text that is no time of day at all");
    EXPECT_EQ(&copy.valueAt(10), &copy.valueAt(8));  // one text for both
    EXPECT_EQ(map.valueAt(10), u"11:00");
    map.clear();
    map.set(u"x", u"13:00");
    EXPECT_EQ(map.valueAt(0), u"13:00");
}
