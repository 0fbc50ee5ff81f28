// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/categories/goals.h"

#include <algorithm>
#include <limits>
#include <map>
#include <system_error>

#include "core/days/day_report.h"
#include "core/days/period.h"
#include "core/text.h"
#include "core/time_text.h"

namespace dwellmark::core {

namespace {

// Windows whose goals are kept at most; a title that changes every second (a clock, a
// download) would otherwise grow the table all day.
constexpr std::size_t kMostKeptWindows = 50000;

std::u16string duration(std::int64_t seconds)
{
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    return TotalSecToHMS(static_cast<std::int32_t>(std::clamp<std::int64_t>(seconds, 0, kMost)));
}

std::string goalKey(const Goal& goal)
{
    return std::to_string(static_cast<int>(goal.direction)) + ':' +
           std::to_string(static_cast<int>(goal.span)) + ':' +
           std::to_string(static_cast<int>(goal.target)) + ':' + std::to_string(goal.minutes) +
           ':' + toUtf8(goal.category);
}

}  // namespace

std::u16string GoalSubject(const Goal& goal)
{
    switch (goal.target) {
        case GoalTarget::Economized:
            return u"Economized time";
        case GoalTarget::Wasted:
            return u"Wasted time";
        case GoalTarget::Category:
            break;
    }
    return goal.category;
}

void GoalTracker::setCategories(const CategorySet& set)
{
    if (categorizer_ && set == set_) return;
    set_ = set;
    categorizer_ = std::make_unique<Categorizer>(set_.categories);
    goalsOfWindow_.clear();
    economizedGoals_.clear();
    wastedGoals_.clear();
    for (std::size_t g = 0; g < set_.goals.size(); ++g) {
        if (set_.goals[g].target == GoalTarget::Economized) economizedGoals_.push_back(g);
        if (set_.goals[g].target == GoalTarget::Wasted) wastedGoals_.push_back(g);
    }
    forgetCounts();
    read_ = false;
}

void GoalTracker::forgetCounts()
{
    savedDay_.assign(set_.goals.size(), 0);
    savedWeek_.assign(set_.goals.size(), 0);
    live_.assign(set_.goals.size(), 0);
}

const std::vector<std::size_t>& GoalTracker::goalsOf(std::u16string_view windowKey,
                                                     std::u16string_view applicationKey)
{
    std::u16string key(windowKey);
    key += u'\0';
    key += applicationKey;
    if (const auto found = goalsOfWindow_.find(key); found != goalsOfWindow_.end())
        return found->second;
    if (goalsOfWindow_.size() >= kMostKeptWindows) goalsOfWindow_.clear();
    if (!categorizer_) categorizer_ = std::make_unique<Categorizer>(set_.categories);
    const CategoryMatch match = categorizer_->match(windowKey, applicationKey);
    const std::u16string_view path =
        match.categorised()
            ? std::u16string_view(set_.categories[static_cast<std::size_t>(match.category)].path)
            : kUncategorised;
    std::vector<std::size_t> goals;
    for (std::size_t g = 0; g < set_.goals.size(); ++g) {
        const Goal& goal = set_.goals[g];
        if (goal.target == GoalTarget::Category && CategoryPathWithin(path, goal.category))
            goals.push_back(g);
    }
    return goalsOfWindow_.emplace(std::move(key), std::move(goals)).first->second;
}

void GoalTracker::readJournal(const std::filesystem::path& journalFolder, CivilDate today,
                              int firstDayOfWeek)
{
    const Period week = ParsePeriod("week", today, firstDayOfWeek).period;
    forgetCounts();
    todayNumber_ = DayNumber(today);
    weekNumber_ = DayNumber(week.from);
    read_ = true;
    if (set_.goals.empty()) return;
    std::error_code error;
    if (!std::filesystem::is_directory(journalFolder, error)) return;

    DayReportRequest request;
    request.journalFolder = journalFolder;
    request.period = week;
    request.timelineDays = 0;
    const DayReport report = BuildDayReport(request);
    const auto todayIndex = static_cast<std::int32_t>(todayNumber_ - weekNumber_);
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::size_t>> seen;
    for (const ReportRow& row : report.rows) {
        const bool isToday = row.day == todayIndex;
        const auto add = [&](std::size_t g, std::int64_t samples) {
            savedWeek_[g] += samples;
            if (isToday) savedDay_[g] += samples;
        };
        for (const std::size_t g : economizedGoals_) add(g, row.economizedSamples);
        for (const std::size_t g : wastedGoals_) add(g, row.wastedSamples);
        auto [it, added] = seen.try_emplace({row.window, row.application});
        if (added) {
            it->second = goalsOf(fromUtf8(report.windows[row.window]),
                                 fromUtf8(report.applications[row.application]));
        }
        for (const std::size_t g : it->second) add(g, row.samples);
    }
}

void GoalTracker::addSample(std::u16string_view windowKey, std::u16string_view applicationKey,
                            RuleSign sign)
{
    if (set_.goals.empty()) return;
    if (CountsAsEconomized(sign))
        for (const std::size_t g : economizedGoals_) ++live_[g];
    if (CountsAsWasted(sign))
        for (const std::size_t g : wastedGoals_) ++live_[g];
    for (const std::size_t g : goalsOf(windowKey, applicationKey)) ++live_[g];
}

std::vector<GoalProgress> GoalTracker::progress() const
{
    std::vector<GoalProgress> all;
    for (std::size_t g = 0; g < set_.goals.size(); ++g) {
        const Goal& goal = set_.goals[g];
        const std::int64_t samples =
            (goal.span == GoalSpan::Day ? savedDay_[g] : savedWeek_[g]) + live_[g];
        all.push_back({goal, samples * 3, std::int64_t{goal.minutes} * 60});
    }
    return all;
}

std::vector<GoalNotice> GoalTracker::notices()
{
    std::vector<GoalNotice> due;
    if (!read_ || snoozed()) return due;
    const std::vector<GoalProgress> all = progress();
    for (std::size_t g = 0; g < all.size(); ++g) {
        const GoalProgress& p = all[g];
        const Goal& goal = p.goal;
        const std::u16string when = goal.span == GoalSpan::Day ? u"today's" : u"this week's";
        std::vector<GoalNoticeKind> passed;  // lowest first
        if (goal.direction == GoalDirection::AtMost) {
            if (p.seconds * 5 >= p.limitSeconds * 4) passed.push_back(GoalNoticeKind::Near);
            if (p.seconds >= p.limitSeconds) passed.push_back(GoalNoticeKind::Reached);
        } else if (p.seconds >= p.limitSeconds) {
            passed.push_back(GoalNoticeKind::Achieved);
        }
        if (passed.empty()) continue;
        const std::string key = goalKey(goal);
        const std::int64_t span = goal.span == GoalSpan::Day ? todayNumber_ : weekNumber_;
        if (said_.contains({key, span, passed.back()})) continue;
        for (const GoalNoticeKind kind : passed) said_.insert({key, span, kind});
        GoalNotice notice;
        notice.goal = g;
        notice.kind = passed.back();
        notice.text = GoalSubject(goal) + u": ";
        switch (notice.kind) {
            case GoalNoticeKind::Near:
                notice.text += duration(p.limitSeconds - p.seconds) + u" left of " + when + u" " +
                               duration(p.limitSeconds) + u".";
                break;
            case GoalNoticeKind::Reached:
                notice.text += when + u" limit of " + duration(p.limitSeconds) + u" is used up.";
                break;
            case GoalNoticeKind::Achieved:
                notice.text += when + u" goal of " + duration(p.limitSeconds) + u" is reached.";
                break;
        }
        due.push_back(std::move(notice));
    }
    return due;
}

void GoalTracker::snoozeToday()
{
    snoozedDay_ = todayNumber_;
}

std::u16string GoalTracker::hintText() const
{
    std::u16string text;
    for (const GoalProgress& p : progress()) {
        if (!text.empty()) text += u'\n';
        const bool day = p.goal.span == GoalSpan::Day;
        text += GoalSubject(p.goal) + u": ";
        if (p.goal.direction == GoalDirection::AtMost) {
            if (p.seconds < p.limitSeconds)
                text += duration(p.limitSeconds - p.seconds) +
                        (day ? u" left today" : u" left this week");
            else
                text += duration(p.seconds - p.limitSeconds) +
                        (day ? u" over today's limit" : u" over this week's limit");
        } else if (p.seconds < p.limitSeconds) {
            text += duration(p.limitSeconds - p.seconds) +
                    (day ? u" to go today" : u" to go this week");
        } else {
            text += day ? u"reached today" : u"reached this week";
        }
    }
    return text;
}

}  // namespace dwellmark::core
