// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/categories/goals.h"
#include "core/journal/journal_writer.h"
#include "core/text.h"
#include "report_support.h"
#include "scratch_folder.h"

using namespace dwellmark::core;
namespace fs = std::filesystem;

namespace {

const std::u16string kVideo = u"Cats - YouTube | firefox";
const std::u16string kBrowser = u"firefox /usr/bin/firefox";
const std::u16string kCode = u"main.cpp | code";
const std::u16string kEditor = u"code /usr/bin/code";

std::string videoLine(const char* time, int samples)
{
    return std::string(time) + "\t" + std::to_string(samples) +
           "\t-\tCats - YouTube | firefox\tfirefox /usr/bin/firefox\n";
}
std::string codeLine(const char* time, int samples)
{
    return std::string(time) + "\t" + std::to_string(samples) +
           "\t.\tmain.cpp | code\tcode /usr/bin/code\n";
}

constexpr CivilDate kWednesday{2026, 12, 16};
constexpr int kMonday = 1;

// Two machines of a synced journal, this week and the last; video is break, code is work.
class GoalFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        appendFile(JournalDayFile(root() / "alpha", {2026, 12, 14}),
                   codeLine("09:00:00+01:00", 300) + videoLine("09:20:00+01:00", 100));
        appendFile(JournalDayFile(root() / "alpha", kWednesday), videoLine("09:00:00+01:00", 60));
        appendFile(JournalDayFile(root() / "beta", kWednesday),
                   videoLine("10:00:00+01:00", 80) + codeLine("10:10:00+01:00", 100));
        // Last week counts for nothing.
        appendFile(JournalDayFile(root() / "beta", {2026, 12, 13}),
                   codeLine("10:00:00+01:00", 1000) + videoLine("11:00:00+01:00", 1000));

        set_.categories = {
            {u"Break/Video", {{ConditionField::Title, RuleKind::Regex, u"YouTube"}}},
            {u"Work", {{ConditionField::Program, RuleKind::Plain, u"code"}}},
        };
        set_.goals = {
            {GoalDirection::AtMost, GoalSpan::Day, GoalTarget::Category, u"Break", 10},
            {GoalDirection::AtLeast, GoalSpan::Week, GoalTarget::Category, u"Work", 30},
            {GoalDirection::AtMost, GoalSpan::Week, GoalTarget::Wasted, u"", 20},
        };
        tracker_.setCategories(set_);
    }
    fs::path root() const { return ScratchFolder::native(scratch_.file("journal")); }
    std::vector<std::int64_t> seconds() const
    {
        std::vector<std::int64_t> all;
        for (const GoalProgress& p : tracker_.progress()) all.push_back(p.seconds);
        return all;
    }
    void add(const std::u16string& window, const std::u16string& application, RuleSign sign,
             int samples)
    {
        for (int i = 0; i < samples; ++i) tracker_.addSample(window, application, sign);
    }
    static std::vector<std::string> texts(const std::vector<GoalNotice>& notices)
    {
        std::vector<std::string> all;
        for (const GoalNotice& n : notices) all.push_back(toUtf8(n.text));
        return all;
    }

    ScratchFolder scratch_;
    CategorySet set_;
    GoalTracker tracker_;
};

}  // namespace

// Every machine's saved time counts with this machine's samples since its last save; each
// threshold is said once, also across the save that makes the samples saved ones.
TEST_F(GoalFixture, SumsEveryMachineAndSaysEachThresholdOnce)
{
    tracker_.readJournal(root(), kWednesday, kMonday);
    // Break today: 60 + 80 samples; work this week: 300 + 100; wasted this week: 100 + 60 + 80.
    EXPECT_EQ(seconds(), (std::vector<std::int64_t>{420, 1200, 720}));
    EXPECT_TRUE(tracker_.notices().empty());
    EXPECT_EQ(toUtf8(tracker_.hintText()),
              "Break: 00:03:00 left today\nWork: 00:10:00 to go this week\n"
              "Wasted time: 00:08:00 left this week");

    std::vector<std::string> balloons;
    const auto collect = [&] {
        for (const std::string& text : texts(tracker_.notices())) balloons.push_back(text);
    };
    add(kVideo, kBrowser, RuleSign::Negative, 20);  // 80 % of the break
    collect();
    collect();
    EXPECT_EQ(balloons, (std::vector<std::string>{"Break: 00:02:00 left of today's 00:10:00."}));

    // The save writes those samples; read again, they are not counted twice nor said again.
    appendFile(JournalDayFile(root() / "alpha", kWednesday), videoLine("09:30:00+01:00", 20));
    tracker_.readJournal(root(), kWednesday, kMonday);
    EXPECT_EQ(seconds(), (std::vector<std::int64_t>{480, 1200, 780}));
    collect();
    EXPECT_EQ(balloons.size(), 1u);

    add(kVideo, kBrowser, RuleSign::Negative, 60);  // the break used up, wasted at 80 %
    add(kCode, kEditor, RuleSign::None, 200);       // the week's work done
    collect();
    collect();
    EXPECT_EQ(balloons, (std::vector<std::string>{
                            "Break: 00:02:00 left of today's 00:10:00.",
                            "Break: today's limit of 00:10:00 is used up.",
                            "Work: this week's goal of 00:30:00 is reached.",
                            "Wasted time: 00:04:00 left of this week's 00:20:00.",
                        }));
    EXPECT_EQ(toUtf8(tracker_.hintText()),
              "Break: 00:01:00 over today's limit\nWork: reached this week\n"
              "Wasted time: 00:04:00 left this week");

    // A new day: the day's limit starts afresh, the week's goals said stay said.
    appendFile(JournalDayFile(root() / "alpha", {2026, 12, 17}),
               videoLine("09:00:00+01:00", 200) + codeLine("10:00:00+01:00", 200));
    tracker_.readJournal(root(), {2026, 12, 17}, kMonday);
    EXPECT_EQ(texts(tracker_.notices()),
              (std::vector<std::string>{"Break: today's limit of 00:10:00 is used up.",
                                        "Wasted time: this week's limit of 00:20:00 is used up."}));
}

// Started with a limit long passed: one balloon for it, not one per threshold.
TEST_F(GoalFixture, OneBalloonPerGoalForWhatPassedBeforeTheStart)
{
    appendFile(JournalDayFile(root() / "beta", kWednesday), videoLine("12:00:00+01:00", 500));
    tracker_.readJournal(root(), kWednesday, kMonday);
    EXPECT_EQ(texts(tracker_.notices()),
              (std::vector<std::string>{"Break: today's limit of 00:10:00 is used up.",
                                        "Wasted time: this week's limit of 00:20:00 is used up."}));
    EXPECT_TRUE(tracker_.notices().empty());
}

TEST_F(GoalFixture, SnoozeSilencesTheRestOfToday)
{
    tracker_.readJournal(root(), kWednesday, kMonday);
    tracker_.snoozeToday();
    EXPECT_TRUE(tracker_.snoozed());
    add(kVideo, kBrowser, RuleSign::Negative, 200);
    EXPECT_TRUE(tracker_.notices().empty());
    // The counting goes on: the hint still says how far it has come.
    EXPECT_EQ(seconds()[0], 1020);
    // Tomorrow the week's wasted time, still over its limit, is said.
    tracker_.readJournal(root(), {2026, 12, 17}, kMonday);
    EXPECT_FALSE(tracker_.snoozed());
    add(kVideo, kBrowser, RuleSign::Negative, 200);
    EXPECT_EQ(texts(tracker_.notices()),
              (std::vector<std::string>{"Break: today's limit of 00:10:00 is used up.",
                                        "Wasted time: this week's limit of 00:20:00 is used up."}));
}

TEST_F(GoalFixture, ChangedGoalsCountAfreshAndNoJournalIsNothing)
{
    GoalTracker empty;
    empty.setCategories(set_);
    empty.readJournal(root() / "missing", kWednesday, kMonday);
    EXPECT_EQ(empty.progress().size(), 3u);
    for (const GoalProgress& p : empty.progress()) EXPECT_EQ(p.seconds, 0);

    tracker_.readJournal(root(), kWednesday, kMonday);
    CategorySet changed = set_;
    changed.goals = {{GoalDirection::AtMost, GoalSpan::Week, GoalTarget::Category, u"Work", 5}};
    tracker_.setCategories(changed);
    // Nothing is counted until the journal is read again with the new goals.
    EXPECT_TRUE(tracker_.notices().empty());
    tracker_.readJournal(root(), kWednesday, kMonday);
    EXPECT_EQ(seconds(), (std::vector<std::int64_t>{1200}));
    EXPECT_EQ(texts(tracker_.notices()),
              (std::vector<std::string>{"Work: this week's limit of 00:05:00 is used up."}));
    // No goals: a sample costs nothing and nothing is said.
    tracker_.setCategories({});
    tracker_.addSample(kVideo, kBrowser, RuleSign::Negative);
    EXPECT_TRUE(tracker_.notices().empty());
    EXPECT_TRUE(tracker_.hintText().empty());
}
