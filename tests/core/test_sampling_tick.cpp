// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "core/sampling_tick.h"
#include "core/text.h"

using namespace dwellmark::core;

namespace {

struct Sample {
    std::u16string title;
    std::u16string path;
};

// Runs whole ticks the way the window does, with no scoring in between.
struct TickDriver {
    UsageLedger ledger;
    TickState state;
    std::u16string status;
    std::vector<std::int32_t> pointSecondsSeen;

    void run(const Sample& s, int hour = 9, int minute = 5)
    {
        TickBegin begun = BeginTick(ledger, state, s.title, s.path);
        if (begun.switchNotice) status = *begun.switchNotice;
        pointSecondsSeen.push_back(begun.pointSeconds);
        FinishTick(ledger, begun, begun.pointSeconds, s.path, hour, minute);
    }
};

const Sample kEditor{u"Report.txt - Editor", u"/usr/bin/editor"};
const Sample kBrowser{u"News", u"/usr/bin/browser"};

}  // namespace

TEST(SamplingTick, FirstTickIsASwitchFromNothing)
{
    TickDriver d;
    d.run(kEditor);
    EXPECT_EQ(d.status, u"Switching Window:  00:00:00 => Report.txt - Editor | editor");
    EXPECT_EQ(d.ledger.dictWindows.valueOr(u"Report.txt - Editor | editor", 0), 1);
    EXPECT_EQ(d.ledger.dictApplications.valueOr(u"editor /usr/bin/editor", 0), 1);
    EXPECT_EQ(*d.ledger.dictWindowsLastAccess.find(u"Report.txt - Editor | editor"), u"09:05");
    EXPECT_EQ(*d.ledger.dictApplicationsLastAccess.find(u"editor /usr/bin/editor"), u"09:05");
    EXPECT_EQ(d.ledger.dictPointWindows.valueOr(u"Report.txt - Editor | editor", 0), 3);
}

TEST(SamplingTick, FiveTicksThenASwitchReportTwelveSeconds)
{
    TickDriver d;
    for (int i = 0; i < 5; ++i) d.run(kEditor);
    d.run(kBrowser);
    EXPECT_EQ(d.status,
              u"Switching Window: Report.txt - Editor | editor 00:00:12 => News | browser");
    EXPECT_EQ(d.ledger.dictWindows.valueOr(u"Report.txt - Editor | editor", 0), 5);
    EXPECT_EQ(d.state.currentWindow, u"News | browser");
    EXPECT_EQ(d.state.currentWindowSeconds, 0);
}

TEST(SamplingTick, PointSecondsGrowByThreeAndContinueFromStoredValue)
{
    TickDriver d;
    d.ledger.dictPointWindows.set(u"News | browser", 57);  // from an earlier run's file
    d.run(kEditor);
    d.run(kEditor);
    d.run(kEditor);
    d.run(kBrowser);
    EXPECT_EQ(d.pointSecondsSeen, (std::vector<std::int32_t>{3, 6, 9, 60}));

    // After an award reset the value to 0, the next tick hands on 3.
    TickBegin begun = BeginTick(d.ledger, d.state, kBrowser.title, kBrowser.path);
    FinishTick(d.ledger, begun, 0, kBrowser.path, 9, 6);
    begun = BeginTick(d.ledger, d.state, kBrowser.title, kBrowser.path);
    EXPECT_EQ(begun.pointSeconds, 3);
    EXPECT_FALSE(begun.windowSwitched);
}

TEST(SamplingTick, TitleChangeIsASwitchWithItsOwnEntries)
{
    TickDriver d;
    d.run({u"Clock 10:00", u"/usr/bin/clock"});
    d.run({u"Clock 10:01", u"/usr/bin/clock"}, 10, 1);
    EXPECT_EQ(d.ledger.dictWindows.size(), 2u);
    EXPECT_EQ(d.ledger.dictApplications.valueOr(u"clock /usr/bin/clock", 0), 2);
    EXPECT_EQ(*d.ledger.dictApplicationsLastAccess.find(u"clock /usr/bin/clock"), u"10:01");
}

TEST(MinuteChime, SoundsOnceInEachMatchingMinute)
{
    // For each divisor: the minutes of two hours of ticks (20 per minute) that sounded.
    const struct {
        int n;
        std::vector<int> minutesOfFirstHour;
    } cases[] = {
        {0, {0}},
        {15, {0, 15, 30, 45}},
        {7, {0, 7, 14, 21, 28, 35, 42, 49, 56}},
    };
    for (const auto& c : cases) {
        TickState state;
        std::vector<int> sounded;
        for (int hour = 10; hour <= 11; ++hour)
            for (int minute = 0; minute < 60; ++minute)
                for (int t = 0; t < 20; ++t) {
                    const ChimeDecision d = DecideMinuteChime(state, hour, minute, c.n, u"x", true);
                    if (d.play) sounded.push_back((hour - 10) * 60 + minute);
                }
        std::vector<int> expected = c.minutesOfFirstHour;
        for (int m : c.minutesOfFirstHour) expected.push_back(60 + m);
        EXPECT_EQ(sounded, expected) << "n=" << c.n;
    }
}

TEST(MinuteChime, EveryMinuteMatchesStillSoundsEveryMinute)
{
    TickState state;
    int sounds = 0;
    for (int minute = 0; minute < 5; ++minute)
        for (int t = 0; t < 20; ++t)
            sounds += DecideMinuteChime(state, 14, minute, 1, u"x", true).play;
    EXPECT_EQ(sounds, 5);
}

TEST(MinuteChime, NoticeUsesTheLongTimeTextAndWaitsForTheFile)
{
    TickState state;
    EXPECT_FALSE(DecideMinuteChime(state, 15, 45, 15, u"15:45:03", false).play);
    const ChimeDecision d = DecideMinuteChime(state, 15, 45, 15, u"15:45:06", true);
    EXPECT_TRUE(d.play);  // a file created mid-minute plays at the next tick
    EXPECT_EQ(d.notice, u"Played a chime sound at 15:45:06");
    EXPECT_FALSE(DecideMinuteChime(state, 15, 45, 15, u"15:45:09", true).play);
    EXPECT_FALSE(DecideMinuteChime(state, 15, 46, 15, u"15:46:00", true).play);
    EXPECT_FALSE(state.chimePlayed);
}
