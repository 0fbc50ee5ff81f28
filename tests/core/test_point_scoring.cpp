// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/point_scoring.h"
#include "core/sampling_tick.h"
#include "core/text.h"

using namespace dwellmark::core;

namespace {

// Whole ticks the way the window runs them: sample, score, store the point seconds back, and
// apply what the scoring decided to a model of the tray, the labels and the players.
struct PointsDriver {
    UsageLedger ledger;
    TickState tick;
    RegexMatcher matcher;
    std::vector<std::u16string> rules;

    int icon = kTrayIconResting;
    std::int32_t totalPoints = 0;
    std::int32_t positiveSeconds = 0;
    std::int32_t negativeSeconds = 0;
    std::u16string status;
    std::u16string tooltip;
    std::u16string balloon;
    std::u16string economized = u"00:00:00";
    std::u16string wasted = u"00:00:00";
    bool positiveSoundOn = false;
    bool negativeSoundOn = false;
    bool soundFilesExist = true;
    int soundFileChecks = 0;
    int positivePlays = 0;
    int negativePlays = 0;
    int awards = 0;
    ScoringOutcome last;

    void run(const std::u16string& title, const std::u16string& path = u"/usr/bin/editor")
    {
        const TickBegin begun = BeginTick(ledger, tick, title, path);
        if (begun.switchNotice) status = *begun.switchNotice;
        ScoringInput in;
        in.windowKey = begun.windowKey;
        in.pointSeconds = begun.pointSeconds;
        in.windowSwitched = begun.windowSwitched;
        in.trayIconIndex = icon;
        in.totalPoints = totalPoints;
        in.totalPositiveSeconds = positiveSeconds;
        in.totalNegativeSeconds = negativeSeconds;
        in.playPositiveSound = positiveSoundOn;
        in.playNegativeSound = negativeSoundOn;
        in.soundFileExists = [this](bool) {
            ++soundFileChecks;
            return soundFilesExist;
        };
        last = GainLosePointWindowMatch(rules, in, matcher);
        if (last.statusText) status = *last.statusText;
        tooltip = last.trayTooltip;
        icon = last.trayIconIndex;
        totalPoints = last.totalPoints;
        positiveSeconds = last.totalPositiveSeconds;
        negativeSeconds = last.totalNegativeSeconds;
        if (last.economizedTimeText) economized = *last.economizedTimeText;
        if (last.wastedTimeText) wasted = *last.wastedTimeText;
        if (last.balloonText) {
            balloon = *last.balloonText;
            ++awards;
        }
        positivePlays += last.playPositiveSound;
        negativePlays += last.playNegativeSound;
        FinishTick(ledger, begun, last.pointSeconds, path, 9, 5);
    }
    std::int32_t pointSecondsOf(const std::u16string& key) const
    {
        return ledger.dictPointWindows.valueOr(key, -1);
    }
};

const std::u16string kReport = u"Report.txt - Editor";  // key "Report.txt - Editor | editor"
const std::u16string kReportKey = u"Report.txt - Editor | editor";
const std::u16string kNews = u"News - Browser";  // key "News - Browser | editor"
const std::u16string kOther = u"Terminal";

ScoringOutcome scoreOnce(const std::vector<std::u16string>& rules, std::u16string_view key,
                         std::int32_t pointSeconds, int icon = kTrayIconResting,
                         std::int32_t total = 0)
{
    RegexMatcher matcher;
    ScoringInput in;
    in.windowKey = key;
    in.pointSeconds = pointSeconds;
    in.trayIconIndex = icon;
    in.totalPoints = total;
    return GainLosePointWindowMatch(rules, in, matcher);
}

}  // namespace

TEST(PointScoring, EmptyListRestsTheTrayAndChangesNothingElse)
{
    const ScoringOutcome out = scoreOnce({}, kReportKey, 57, kTrayIconNegativeShort, 40);
    EXPECT_FALSE(out.matched);
    EXPECT_EQ(out.trayIconIndex, kTrayIconResting);
    EXPECT_EQ(out.trayTooltip, u"Dwellmark");
    EXPECT_FALSE(out.statusText);
    EXPECT_EQ(out.pointSeconds, 57);
    EXPECT_EQ(out.totalPoints, 40);
    EXPECT_FALSE(out.totalPointsChanged);
    EXPECT_FALSE(out.economizedTimeText || out.wastedTimeText || out.balloonText);
}

TEST(PointScoring, WhichRulesMatchTheKey)
{
    const std::u16string key = u"Report.txt - Editor | editor.exe";
    const struct {
        std::u16string entry;
        bool matches;
    } cases[] = {
        {u"10pts 5min pos: Report.txt", true},
        {u"10pts 5min pos: report", false},  // case-sensitive
        {u"10pts 5min pos: editor.exe", true},
        {u"10pts 5min pos: | editor", true},
        {u"10pts 5min rgx: ^Report", true},
        {u"10pts 5min rgx: editor\\.exe$", true},
        {u"10pts 5min rgx: ^Editor", false},
        {u"10pts 5min rgx: q*", false},       // only the empty text
        {u"10pts 5min Editor", true},         // no prefix: plain
        {u"10pts 5min pos: ", false},         // an empty pattern occurs nowhere
        {u"0pts 5min pos: Report", false},    // not usable
        {u"10pts -1min pos: Report", false},  // not usable
        {u"", false},
    };
    for (const auto& c : cases) {
        const ScoringOutcome out = scoreOnce({c.entry}, key, 3);
        EXPECT_EQ(out.matched, c.matches) << toUtf8(c.entry);
        EXPECT_EQ(out.trayIconIndex, c.matches ? kTrayIconPositiveTall : kTrayIconResting)
            << toUtf8(c.entry);
    }
}

TEST(PointScoring, StatusAndTooltipShowTheMatch)
{
    ScoringOutcome out = scoreOnce({u"10pts 5min pos: Report.txt"}, kReportKey, 120);
    EXPECT_EQ(out.statusText, u"Pos Match: Report.txt 120/300 sec (5min for 10 points!)");
    EXPECT_EQ(out.trayTooltip, *out.statusText);
    EXPECT_FALSE(out.balloonText);

    out = scoreOnce({u"-20pts 999min rgx: ^Rep"}, kReportKey, 6);
    EXPECT_EQ(out.statusText, u"Regex Match: ^Rep 6/59940 sec (999min for -20 points!)");
    EXPECT_EQ(out.trayIconIndex, kTrayIconNegativeTall);
    EXPECT_EQ(out.wastedTimeText, u"00:00:03");
    EXPECT_FALSE(out.economizedTimeText);

    // At the award the status still shows the seconds before the reset.
    out = scoreOnce({u"10pts 5min pos: Report"}, kReportKey, 300, kTrayIconResting, 5);
    EXPECT_EQ(out.statusText, u"Pos Match: Report 300/300 sec (5min for 10 points!)");
    EXPECT_EQ(out.pointSeconds, 0);
    EXPECT_EQ(out.totalPoints, 15);
    EXPECT_EQ(out.balloonText, u"You got 10 points! Total Points: 15");
    EXPECT_EQ(out.trayTooltip, *out.balloonText);

    out = scoreOnce({u"-20pts 0min pos: Report"}, kReportKey, 3, kTrayIconResting, 50);
    EXPECT_EQ(out.balloonText, u"You got -20 points! Total Points: 30");
}

TEST(PointScoring, AwardsEveryTwentyMTicksInFront)
{
    for (int minutes : {1, 2}) {
        PointsDriver d;
        d.rules = {u"10pts " + decimal(minutes) + u"min pos: Report"};
        std::vector<int> awardTicks;
        for (int t = 1; t <= 100; ++t) {
            const int before = d.awards;
            d.run(kReport);
            if (d.awards > before) awardTicks.push_back(t);
        }
        const std::vector<int> expected =
            minutes == 1 ? std::vector<int>{20, 40, 60, 80, 100} : std::vector<int>{40, 80};
        EXPECT_EQ(awardTicks, expected) << minutes;
        EXPECT_EQ(d.totalPoints, 10 * static_cast<int>(expected.size()));
        EXPECT_EQ(d.positiveSeconds, 300);
        EXPECT_EQ(d.economized, u"00:05:00");
    }

    // The progress belongs to the window and survives visits elsewhere.
    PointsDriver d;
    d.rules = {u"10pts 1min pos: Report"};
    for (int t = 0; t < 19; ++t) d.run(kReport);
    EXPECT_EQ(d.status, u"Pos Match: Report 57/60 sec (1min for 10 points!)");
    d.run(kOther);
    EXPECT_EQ(d.icon, kTrayIconResting);
    EXPECT_EQ(d.tooltip, u"Dwellmark");
    EXPECT_EQ(d.pointSecondsOf(kReportKey), 57);
    d.run(kReport);
    EXPECT_EQ(d.awards, 1);
    EXPECT_EQ(d.balloon, u"You got 10 points! Total Points: 10");
    EXPECT_EQ(d.pointSecondsOf(kReportKey), 0);
    d.run(kReport);
    EXPECT_EQ(d.status, u"Pos Match: Report 3/60 sec (1min for 10 points!)");
}

TEST(PointScoring, ZeroMinuteRuleAwardsAtEveryTick)
{
    PointsDriver d;
    d.rules = {u"-5pts 0min rgx: Report\\.txt"};
    for (int t = 1; t <= 4; ++t) {
        d.run(kReport);
        EXPECT_EQ(d.totalPoints, -5 * t);
        EXPECT_EQ(d.status, u"Regex Match: Report\\.txt 3/0 sec (0min for -5 points!)");
        EXPECT_EQ(d.pointSecondsOf(kReportKey), 0);
    }
    EXPECT_EQ(d.balloon, u"You got -5 points! Total Points: -20");
    EXPECT_EQ(d.wasted, u"00:00:12");
    EXPECT_EQ(d.tooltip, d.balloon);
}

TEST(PointScoring, TheIconPulsesInItsPair)
{
    PointsDriver d;
    d.rules = {u"10pts 5min pos: Report", u"-10pts 5min pos: News"};
    std::vector<int> icons;
    for (int t = 0; t < 3; ++t) {
        d.run(kReport);
        icons.push_back(d.icon);
    }
    for (int t = 0; t < 3; ++t) {
        d.run(kNews);
        icons.push_back(d.icon);
    }
    d.run(kOther);
    icons.push_back(d.icon);
    EXPECT_EQ(icons, (std::vector<int>{1, 2, 1, 3, 4, 3, 0}));
}

TEST(PointScoring, EveryMatchingRuleActsInListOrder)
{
    // Two positive rules: each adds its seconds and toggles the icon, so the arrow stops
    // pulsing; the first rule that reaches its minutes takes the shared point seconds.
    PointsDriver d;
    d.rules = {u"10pts 1min pos: Report", u"20pts 1min pos: Editor", u"1pts 0min pos: txt"};
    d.run(kReport);
    EXPECT_EQ(d.icon, kTrayIconPositiveTall);  // 0 -> 1 -> 2 -> 1
    EXPECT_EQ(d.positiveSeconds, 9);
    EXPECT_EQ(d.totalPoints, 1);  // only the 0-minute rule awarded
    for (int t = 2; t < 20; ++t) d.run(kReport);
    EXPECT_EQ(d.icon, kTrayIconPositiveTall);
    EXPECT_EQ(d.totalPoints, 19);
    // The 0-minute rule resets the seconds at every tick, so the 1-minute rules never get there.
    EXPECT_EQ(d.pointSecondsOf(kReportKey), 0);

    PointsDriver two;
    two.rules = {u"10pts 1min pos: Report", u"20pts 1min pos: Editor"};
    two.icon = kTrayIconNegativeTall;
    two.run(kReport);
    EXPECT_EQ(two.icon, kTrayIconPositiveShort);  // any other index ends on 2
    two.run(kReport);
    EXPECT_EQ(two.icon, kTrayIconPositiveShort);
    for (int t = 3; t <= 20; ++t) two.run(kReport);
    // Tick 20: the first rule awards and resets; the second sees 0 and does not.
    EXPECT_EQ(two.totalPoints, 10);
    EXPECT_EQ(two.status, u"Pos Match: Editor 0/60 sec (1min for 20 points!)");
    EXPECT_EQ(two.tooltip, two.status);  // the later rule's text replaced the balloon text
    EXPECT_EQ(two.balloon, u"You got 10 points! Total Points: 10");
    EXPECT_EQ(two.positiveSeconds, 120);

    // A positive and a negative rule on the same window: both totals grow.
    PointsDriver mixed;
    mixed.rules = {u"-10pts 5min pos: Editor", u"10pts 5min pos: Report"};
    mixed.run(kReport);
    EXPECT_EQ(mixed.positiveSeconds, 3);
    EXPECT_EQ(mixed.negativeSeconds, 3);
    EXPECT_EQ(mixed.icon, kTrayIconPositiveTall);

    // The same rule twice acts twice.
    PointsDriver twice;
    twice.rules = {u"5pts 0min pos: Report", u"5pts 0min pos: Report"};
    twice.run(kReport);
    EXPECT_EQ(twice.totalPoints, 10);
    EXPECT_EQ(twice.awards, 1);  // one balloon per tick, showing the last award
    EXPECT_EQ(twice.balloon, u"You got 5 points! Total Points: 10");
}

TEST(PointScoring, SoundPlaysOnlyOnArrivalFromAnotherSign)
{
    PointsDriver d;
    d.rules = {u"10pts 5min pos: Report", u"10pts 5min pos: Notes", u"-10pts 5min pos: News"};
    d.positiveSoundOn = true;
    d.negativeSoundOn = true;

    d.run(kOther);  // no rule
    EXPECT_EQ(d.positivePlays + d.negativePlays, 0);
    d.run(kReport);  // arrival from a window without a rule
    EXPECT_EQ(d.positivePlays, 1);
    d.run(kReport);  // staying: no switch
    d.run(kReport);
    EXPECT_EQ(d.positivePlays, 1);
    d.run(u"Notes");  // another positive window: the icon is already green
    EXPECT_EQ(d.positivePlays, 1);
    d.run(kNews);  // from green to red
    EXPECT_EQ(d.negativePlays, 1);
    d.run(kReport);  // from red to green
    EXPECT_EQ(d.positivePlays, 2);
    EXPECT_EQ(d.negativePlays, 1);
    // Only the ticks on which a sound was due looked for its file.
    EXPECT_EQ(d.soundFileChecks, 3);

    // A missing file or a switched-off option skips the sound and nothing else.
    d.run(kOther);
    d.soundFilesExist = false;
    d.run(kReport);
    EXPECT_EQ(d.positivePlays, 2);
    EXPECT_EQ(d.icon, kTrayIconPositiveTall);
    EXPECT_EQ(d.positiveSeconds, 18);
    d.run(kOther);
    d.soundFilesExist = true;
    d.positiveSoundOn = false;
    d.run(kReport);
    EXPECT_EQ(d.positivePlays, 2);
    d.negativeSoundOn = false;
    d.run(kNews);
    EXPECT_EQ(d.negativePlays, 1);
}

TEST(PointScoring, TotalStaysWithinSixNines)
{
    ScoringOutcome out = scoreOnce({u"20pts 0min pos: Report"}, kReportKey, 3, 0, 999990);
    EXPECT_EQ(out.totalPoints, 999999);
    EXPECT_EQ(out.balloonText, u"You got 20 points! Total Points: 999999");
    out = scoreOnce({u"20pts 0min pos: Report"}, kReportKey, 3, 0, 999999);
    EXPECT_EQ(out.totalPoints, 999999);
    EXPECT_TRUE(out.totalPointsChanged);
    out = scoreOnce({u"-100pts 0min pos: Report"}, kReportKey, 3, 0, -999950);
    EXPECT_EQ(out.totalPoints, -999999);
    EXPECT_EQ(out.balloonText, u"You got -100 points! Total Points: -999999");
    // Hand-edited rules may carry any 32-bit number of points.
    out = scoreOnce({u"2147483647pts 0min pos: Report"}, kReportKey, 3, 0, 999999);
    EXPECT_EQ(out.totalPoints, 999999);
    out = scoreOnce({u"10pts 2147483647min pos: Report"}, kReportKey, 2147483647);
    EXPECT_EQ(out.statusText,
              u"Pos Match: Report 2147483647/128849018820 sec (2147483647min for 10 points!)");
    EXPECT_FALSE(out.balloonText);
}

TEST(PointScoring, TimeTotalsStopAtTheEndOfTheirRange)
{
    RegexMatcher matcher;
    ScoringInput in;
    in.windowKey = kReportKey;
    in.totalPositiveSeconds = 2147483646;
    in.totalNegativeSeconds = 2147483647;
    const ScoringOutcome out = GainLosePointWindowMatch(
        {u"1pts 5min pos: Report", u"-1pts 5min pos: Report"}, in, matcher);
    EXPECT_EQ(out.totalPositiveSeconds, 2147483647);
    EXPECT_EQ(out.totalNegativeSeconds, 2147483647);
}

TEST(PointScoring, TroublesomeExpressionsAreReportedOnceAndDoNotMatch)
{
    PointsDriver d;
    const std::u16string runaway = std::u16string(200, u'a') + u"!";
    d.rules = {u"10pts 5min rgx: (Report", u"10pts 5min rgx: (a+)+$", u"5pts 5min pos: Report"};
    d.run(kReport);
    // The report outlives the later rule's match text within this tick.
    EXPECT_EQ(d.status, u"Invalid regular expression: (Report: missing closing parenthesis");
    EXPECT_EQ(d.last.problems.size(), 1u);
    EXPECT_EQ(d.icon, kTrayIconPositiveTall);  // the plain rule still acts
    EXPECT_EQ(d.positiveSeconds, 3);
    d.run(kReport);
    EXPECT_EQ(d.status, u"Pos Match: Report 6/300 sec (5min for 5 points!)");

    d.run(runaway);
    EXPECT_EQ(d.status,
              u"Regular expression gave up, taken as no match: (a+)+$: match limit "
              u"exceeded");
    EXPECT_EQ(d.icon, kTrayIconResting);
    EXPECT_EQ(d.tooltip, u"Dwellmark");
    d.run(runaway);
    EXPECT_TRUE(d.last.problems.empty());
    EXPECT_FALSE(d.last.statusText);
    EXPECT_EQ(d.pointSecondsOf(runaway + u" | editor"), 6);
}

TEST(PointScoring, RuleAddedLaterUsesTheProgressSoFar)
{
    PointsDriver d;
    for (int t = 0; t < 110; ++t) d.run(kReport);
    EXPECT_EQ(d.pointSecondsOf(kReportKey), 330);
    d.rules = {u"10pts 5min pos: Report"};
    d.run(kReport);
    EXPECT_EQ(d.totalPoints, 10);
    // Deleting the rule leaves the window's progress alone.
    d.run(kReport);
    d.rules.clear();
    d.run(kReport);
    EXPECT_EQ(d.pointSecondsOf(kReportKey), 6);
}
