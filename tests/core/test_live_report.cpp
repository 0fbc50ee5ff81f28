// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "core/live_report.h"
#include "core/report_views.h"
#include "core/sampling_tick.h"
#include "core/text.h"
#include "core/time_text.h"
#include "core/usage_ledger.h"

using namespace dwellmark::core;

namespace {

using Lines = std::vector<std::u16string>;

Lines LinesOf(const LiveReport& report)
{
    Lines lines;
    for (std::size_t i = 0; i < report.lineCount(); ++i) lines.push_back(report.line(i));
    return lines;
}

Lines PreviousLinesOf(const LiveReport& report)
{
    Lines lines;
    for (std::size_t i = 0; i < report.previousLineCount(); ++i) {
        lines.push_back(report.previousLine(i));
    }
    return lines;
}

// The kept view must show exactly what a whole rebuild of the same maps shows.
void ExpectSameAsRebuild(const LiveReport& report, ReportOrder order, const CountMap& counts,
                         const TextMap& lastAccess, const std::string& where)
{
    const ReportSnapshot whole = ReportSnapshot::Build(order, counts, lastAccess);
    Lines expected;
    for (std::size_t i = 0; i < whole.lineCount(); ++i) expected.push_back(whole.line(i));
    ASSERT_EQ(LinesOf(report), expected) << where;
    ASSERT_EQ(report.totalSeconds(), whole.totalSeconds()) << where;
    if (expected.empty()) {
        ASSERT_EQ(report.longestLine(), LiveReport::npos) << where;
    } else {
        // Any line of the greatest length will do.
        ASSERT_LT(report.longestLine(), expected.size()) << where;
        ASSERT_EQ(expected[report.longestLine()].size(), expected[whole.longestLine()].size())
            << where;
    }
}

// Where the report says the last refresh changed its lines, everything before and after is
// the same in `before` and now.
void ExpectChangeWithin(const LiveReport& report, const Lines& before, const std::string& where)
{
    LiveReport::ChangedLines changed;
    if (!report.changedLines(&changed)) return;
    const Lines now = LinesOf(report);
    ASSERT_LE(changed.first, changed.end) << where;
    ASSERT_LE(changed.first, changed.previousEnd) << where;
    ASSERT_LE(changed.end, now.size()) << where;
    ASSERT_LE(changed.previousEnd, before.size()) << where;
    ASSERT_EQ(now.size() - changed.end, before.size() - changed.previousEnd) << where;
    for (std::size_t i = 0; i < changed.first; ++i) ASSERT_EQ(now[i], before[i]) << where;
    for (std::size_t i = 1; i <= now.size() - changed.end; ++i) {
        ASSERT_EQ(now[now.size() - i], before[before.size() - i]) << where;
    }
}

struct TickDriver {
    std::mt19937 random;
    UsageLedger ledger;
    TickState state;
    int minuteOfDay = 23 * 60 + 50;  // crosses midnight early: later texts sort lower

    explicit TickDriver(unsigned seed) : random(seed) {}

    std::u16string pick(const char16_t* stem, unsigned choices)
    {
        return stem + decimal(static_cast<std::int32_t>(random() % choices));
    }

    void tick()
    {
        // A small pool of titles and programs: many repeats, many ties, some new keys.
        const std::u16string title = pick(u"Title ", 40);
        const std::u16string path = u"/usr/bin/" + pick(u"app", 4);
        if (random() % 3 == 0) minuteOfDay = (minuteOfDay + 1 + random() % 30) % (24 * 60);
        TickBegin begun = BeginTick(ledger, state, title, path);
        FinishTick(ledger, begun, begun.pointSeconds, path, minuteOfDay / 60, minuteOfDay % 60);
    }

    // What a history file or a hand-edited one can bring: keys in one map only, counts that
    // shrink, negative and huge counts, texts that are not times.
    void oddWrite()
    {
        const std::u16string key = pick(u"Title ", 50) + u" | app" + decimal(random() % 4);
        switch (random() % 5) {
            case 0:
                ledger.dictWindows.set(key, static_cast<std::int32_t>(random()));
                break;
            case 1:
                ledger.dictWindows.set(key, -static_cast<std::int32_t>(random() % 5000));
                break;
            case 2:
                ledger.dictWindows.set(key, static_cast<std::int32_t>(random() % 3));
                break;
            case 3:
                ledger.dictWindowsLastAccess.set(key, random() % 2 ? u"" : u"later");
                break;
            default:
                ledger.dictWindowsLastAccess.set(key,
                                                 LastAccessText(static_cast<int>(random() % 24),
                                                                static_cast<int>(random() % 60)));
                break;
        }
    }
};

}  // namespace

// Random runs of ticks, odd writes, purges, pauses and sort changes: after every refresh each
// kept view shows what the whole rebuild shows, line for line, with the same total, and the
// lines it says it changed hold every difference from what it showed before.
TEST(LiveReport, MatchesTheWholeRebuildThroughRandomRuns)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        TickDriver run(seed);
        LiveReport windows(run.ledger.dictWindows, run.ledger.dictWindowsLastAccess);
        LiveReport applications(run.ledger.dictApplications, run.ledger.dictApplicationsLastAccess);
        ReportOrder order = ReportOrder::TimeSpent;
        for (int step = 0; step < 400; ++step) {
            const unsigned what = run.random() % 100;
            if (what < 3) {
                run.ledger.dictWindows.clear();
                run.ledger.dictWindowsLastAccess.clear();
                run.ledger.dictApplications.clear();
                run.ledger.dictApplicationsLastAccess.clear();
                run.ledger.dictPointWindows.clear();
                // Emptied views show nothing until they are refreshed.
                ASSERT_EQ(windows.lineCount(), 0u);
                ASSERT_EQ(applications.lineCount(), 0u);
            } else if (what < 8) {
                order = order == ReportOrder::TimeSpent ? ReportOrder::LastAccess
                                                        : ReportOrder::TimeSpent;
            } else if (what < 16) {
                run.oddWrite();
            } else if (what < 20) {
                // Paused for a while: many ticks between two refreshes.
                for (int i = 0; i < 30; ++i) run.tick();
            } else {
                run.tick();
            }
            if (run.random() % 4 == 0) continue;  // not every change is followed by a refresh
            const Lines windowsBefore = LinesOf(windows);
            const Lines applicationsBefore = LinesOf(applications);
            windows.refresh(order);
            applications.refresh(order);
            const std::string where =
                "seed " + std::to_string(seed) + " step " + std::to_string(step);
            // What was shown before the refresh can still be read, for comparing.
            ASSERT_EQ(PreviousLinesOf(windows), windowsBefore) << where;
            ASSERT_EQ(PreviousLinesOf(applications), applicationsBefore) << where;
            ExpectChangeWithin(windows, windowsBefore, where);
            ExpectChangeWithin(applications, applicationsBefore, where);
            ExpectSameAsRebuild(windows, order, run.ledger.dictWindows,
                                run.ledger.dictWindowsLastAccess, where);
            ExpectSameAsRebuild(applications, order, run.ledger.dictApplications,
                                run.ledger.dictApplicationsLastAccess, where);
        }
    }
}

// A tick that moves one window a little, deep in a long report, is known as a change of a
// few lines there: a reader is told of it without comparing the lines above it.
TEST(LiveReport, KnowsATickDeepInALongReportAsAFewLines)
{
    UsageLedger ledger;
    for (int i = 0; i < 5000; ++i) {
        ledger.dictWindows.set(u"Window " + decimal(i), 2 * (10000 - i));
        ledger.dictWindowsLastAccess.set(u"Window " + decimal(i), u"10:00");
    }
    LiveReport report(ledger.dictWindows, ledger.dictWindowsLastAccess);
    report.refresh(ReportOrder::TimeSpent);
    // Window 4000 (12000 samples) overtakes the three above it.
    ledger.dictWindows.set(u"Window 4000", 12007);
    report.refresh(ReportOrder::TimeSpent);
    LiveReport::ChangedLines changed;
    ASSERT_TRUE(report.changedLines(&changed));
    EXPECT_EQ(changed.first, 3997u);
    EXPECT_EQ(changed.end, 4001u);
    EXPECT_EQ(changed.previousEnd, 4001u);
    // Nothing written: nothing changed.
    report.refresh(ReportOrder::TimeSpent);
    ASSERT_TRUE(report.changedLines(&changed));
    EXPECT_EQ(changed.first, 5000u);
    EXPECT_EQ(changed.end, 5000u);
}

// More writes between two refreshes than the maps keep a journal of: the view is built
// again from the whole maps and still matches.
TEST(LiveReport, CatchesUpAfterALongPause)
{
    TickDriver run(99);
    LiveReport windows(run.ledger.dictWindows, run.ledger.dictWindowsLastAccess);
    for (ReportOrder order : {ReportOrder::TimeSpent, ReportOrder::LastAccess}) {
        for (int i = 0; i < 50; ++i) run.tick();
        windows.refresh(order);
        // Enough writes for the kept earlier content, not yet for a lost journal.
        for (int i = 0; i < 700; ++i) run.tick();
        Lines before = LinesOf(windows);
        windows.refresh(order);
        ASSERT_EQ(PreviousLinesOf(windows), before);
        ExpectSameAsRebuild(windows, order, run.ledger.dictWindows,
                            run.ledger.dictWindowsLastAccess, "after many ticks");
        for (int i = 0; i < 10'000; ++i) run.tick();
        ASSERT_TRUE(run.ledger.dictWindows.writesLost());
        before = LinesOf(windows);
        windows.refresh(order);
        ASSERT_EQ(PreviousLinesOf(windows), before);
        ExpectSameAsRebuild(windows, order, run.ledger.dictWindows,
                            run.ledger.dictWindowsLastAccess, "after the pause");
    }
}

// Between refreshes the view shows the ledger as it was, as a paused view must.
TEST(LiveReport, StaysAsItWasUntilRefreshed)
{
    UsageLedger ledger;
    ledger.dictWindows.set(u"a | x", 2);
    ledger.dictWindowsLastAccess.set(u"a | x", u"10:00");
    ledger.dictWindows.set(u"b | x", 1);
    ledger.dictWindowsLastAccess.set(u"b | x", u"10:01");
    LiveReport report(ledger.dictWindows, ledger.dictWindowsLastAccess);
    report.refresh(ReportOrder::TimeSpent);
    const Lines before = {u"00:00:06 a | x [Last Access: 10:00]",
                          u"00:00:03 b | x [Last Access: 10:01]"};
    ASSERT_EQ(LinesOf(report), before);

    ledger.dictWindows.set(u"b | x", 5);
    ledger.dictWindowsLastAccess.set(u"b | x", u"10:02");
    ledger.dictWindows.set(u"c | x", 9);
    EXPECT_EQ(LinesOf(report), before);
    EXPECT_EQ(report.totalSeconds(), 9);

    report.refresh(ReportOrder::TimeSpent);
    EXPECT_EQ(LinesOf(report),
              (Lines{u"00:00:27 c | x [Last Access: ]", u"00:00:15 b | x [Last Access: 10:02]",
                     u"00:00:06 a | x [Last Access: 10:00]"}));
    EXPECT_EQ(report.totalSeconds(), 48);
}

TEST(PositionOrder, KeepsTheOrderThroughManyMoves)
{
    // Enough entries for several blocks, moved at random against a plain sorted copy.
    std::mt19937 random(5);
    const std::uint32_t n = 9000;
    std::vector<std::int32_t> value(n);
    for (auto& v : value) v = static_cast<std::int32_t>(random() % 50);
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        return value[a] != value[b] ? value[a] > value[b] : a > b;
    };
    std::vector<std::uint32_t> sorted(n);
    for (std::uint32_t i = 0; i < n; ++i) sorted[i] = i;
    std::sort(sorted.begin(), sorted.end(), before);
    PositionOrder order;
    order.assign(sorted);
    for (int move = 0; move < 20'000; ++move) {
        const std::uint32_t p = static_cast<std::uint32_t>(random() % n);
        ASSERT_NE(order.erase(p, before), PositionOrder::npos);
        // Mostly one step up, as a tick does; sometimes far down, to empty whole blocks.
        value[p] = random() % 10 ? value[p] + 1 : -static_cast<std::int32_t>(random() % 3);
        order.insert(p, before);
    }
    std::sort(sorted.begin(), sorted.end(), before);
    ASSERT_EQ(order.size(), n);
    for (std::uint32_t i = 0; i < n; ++i) {
        ASSERT_EQ(order.at(i), sorted[i]) << i;
        ASSERT_EQ(order.indexOf(sorted[i], before), i);
    }
}

// The duration text is formatted by hand; printf's "%.2d:%.2d:%.2d" is the reference.
TEST(DurationText, IsPrintfsTextAndItsLengthIsKnownAhead)
{
    std::vector<std::int32_t> cases = {
        0,  59, 3599,  3600,    359999,     360000,          3599999,   3600000,
        -1, -5, -3700, -360000, 2147483647, -2147483647 - 1, 1234567890};
    std::mt19937 random(3);
    for (int i = 0; i < 2000; ++i) cases.push_back(static_cast<std::int32_t>(random()));
    for (const std::int32_t seconds : cases) {
        char expected[48];
        std::snprintf(expected, sizeof expected, "%.2d:%.2d:%.2d", seconds / 3600,
                      seconds % 3600 / 60, seconds % 3600 % 60);
        const std::u16string text = TotalSecToHMS(seconds);
        EXPECT_EQ(std::string(text.begin(), text.end()), expected) << seconds;
        EXPECT_EQ(DurationTextLength(seconds), text.size()) << seconds;
    }
}
