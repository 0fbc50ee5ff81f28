// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/categories/categories.h"
#include "core/journal/journal_line.h"
#include "core/journal/local_time.h"

namespace dwellmark::core {

// How far a goal has come in its day or week.
struct GoalProgress {
    Goal goal;
    std::int64_t seconds = 0;  // counted so far
    std::int64_t limitSeconds = 0;
};

enum class GoalNoticeKind : std::uint8_t {
    Near,      // 80 % of a limit (at most)
    Reached,   // a limit used up
    Achieved,  // a goal (at least) met
};

struct GoalNotice {
    std::size_t goal = 0;  // index into the goals
    GoalNoticeKind kind = GoalNoticeKind::Near;
    std::u16string text;  // for a balloon
};

// Counts the goals' time over every machine of the journal folder: the other machines' as
// their last save left it, and this machine's saved samples with those still waiting to be
// written. Says each threshold of each goal once per day (or week), never while snoozed.
class GoalTracker {
public:
    // The categories and goals to count; counts and notices given start afresh when they
    // differ from the last ones.
    void setCategories(const CategorySet& set);
    const CategorySet& categories() const { return set_; }
    bool hasGoals() const { return !set_.goals.empty(); }

    // Reads the saved day files of today's week (weeks start on `firstDayOfWeek`, 1 = Monday
    // ... 7 = Sunday) from every machine of `journalFolder`, which then also hold what this
    // machine wrote: the samples added since are forgotten, so call it just after a save,
    // and when the day changes. Throws ReportError when the folder cannot be read; a folder
    // that does not exist yet holds nothing.
    void readJournal(const std::filesystem::path& journalFolder, CivilDate today,
                     int firstDayOfWeek);
    // One sample of this machine, not yet saved.
    void addSample(std::u16string_view windowKey, std::u16string_view applicationKey,
                   RuleSign sign);

    // The notices due now, at most one per goal (its highest threshold passed); each is given
    // once per goal and day (or week), none while snoozed.
    std::vector<GoalNotice> notices();
    // No notices for the rest of today.
    void snoozeToday();
    bool snoozed() const { return snoozedDay_ == todayNumber_; }

    std::vector<GoalProgress> progress() const;
    // What is left of each goal, a line each: "Break: 00:12:00 left today", "Work: 01:30:00
    // to go this week"; empty without goals.
    std::u16string hintText() const;

private:
    // The goals a window's samples count for (not those on economized or wasted time).
    const std::vector<std::size_t>& goalsOf(std::u16string_view windowKey,
                                            std::u16string_view applicationKey);
    void forgetCounts();

    CategorySet set_;
    std::unique_ptr<Categorizer> categorizer_;
    std::vector<std::int64_t> savedDay_, savedWeek_, live_;  // samples, per goal
    std::int64_t todayNumber_ = 0;
    std::int64_t weekNumber_ = 0;  // day number of the week's first day
    std::int64_t snoozedDay_ = -1;
    bool read_ = false;
    // The goals each window counts for, by window and application key.
    std::unordered_map<std::u16string, std::vector<std::size_t>> goalsOfWindow_;
    std::vector<std::size_t> economizedGoals_, wastedGoals_;
    // Thresholds said: goal's line in the file, the day number of its day or week, the kind.
    std::set<std::tuple<std::string, std::int64_t, GoalNoticeKind>> said_;
};

// The name of what a goal counts: the category, "Economized time" or "Wasted time".
std::u16string GoalSubject(const Goal& goal);

}  // namespace dwellmark::core
