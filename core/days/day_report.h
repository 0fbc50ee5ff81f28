// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/days/period.h"
#include "core/journal/journal_line.h"
#include "core/journal/journal_reader.h"

namespace dwellmark::core {

struct CategoryBreakdown;

// A report that cannot be made: the journal folder cannot be read, or holds no such machine.
// what() is one line for the user.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DayReportRequest {
    std::filesystem::path journalFolder;
    std::string machine;  // empty: every machine of the folder
    Period period;
    std::string periodText;  // as the user typed it
    // The timeline covers this many of the period's last days that hold samples.
    int timelineDays = 7;
    // Threads reading the day files; 0: as many as pay on this computer.
    unsigned readers = 0;
};

inline constexpr std::int64_t kReportSecondsPerSample = 3;

// Samples of one day, machine, application and window.
struct ReportRow {
    std::int32_t day = 0;  // index into DayReport::days
    std::uint32_t machine = 0;
    std::uint32_t application = 0;
    std::uint32_t window = 0;
    std::int64_t samples = 0;
    std::int64_t economizedSamples = 0;
    std::int64_t wastedSamples = 0;
};

struct ReportDay {
    CivilDate date;
    std::int64_t samples = 0;  // charged to windows
    std::int64_t economizedSamples = 0;
    std::int64_t wastedSamples = 0;
    std::int64_t awaySamples = 0;
    std::int64_t pausedSamples = 0;
    std::int64_t privateSamples = 0;
};

// A stretch of one day on one machine for the timeline: runs of one application and sign
// that follow each other are one stretch.
struct TimelineSpan {
    std::int32_t day = 0;
    std::uint32_t machine = 0;
    std::int32_t startSecond = 0;  // local second of the day
    std::int32_t samples = 0;
    JournalKind kind = JournalKind::Window;
    RuleSign sign = RuleSign::None;
    std::uint32_t application = 0;  // for window runs
};

struct DayReport {
    Period period;
    std::string periodText;
    std::vector<std::string> machines;      // sorted, UTF-8
    std::vector<std::string> applications;  // keys, UTF-8
    std::vector<std::string> windows;
    std::vector<ReportDay> days;  // every day of the period, in order
    // By day and machine; within them most samples first, then by application and window.
    std::vector<ReportRow> rows;
    std::vector<TimelineSpan> timeline;  // by day, machine and time
    // Lines of another shape, or beyond their day's length (a torn last line not counted).
    std::int64_t skippedLines = 0;
    // Day files and machine folders that could not be read, or are refused (links, names
    // that are not UTF-8), in order: the report holds the rest.
    std::vector<JournalNotice> skippedFiles;
    // Time per category, when the report is asked for by category (--by category).
    std::shared_ptr<const CategoryBreakdown> categories;
};

// Reads the day files of the period and adds them up. Throws ReportError when the journal
// folder cannot be read, or holds no such machine, or when there were day files and none of
// them could be read.
DayReport BuildDayReport(const DayReportRequest& request);

// Sums over the whole period.
struct KeyTotal {
    std::uint32_t key = 0;  // index into applications or windows
    std::int64_t samples = 0;
    std::int64_t economizedSamples = 0;
    std::int64_t wastedSamples = 0;
};
// Most samples first, then by key.
std::vector<KeyTotal> ApplicationTotals(const DayReport& report);
std::vector<KeyTotal> WindowTotals(const DayReport& report);
ReportDay PeriodTotals(const DayReport& report);

}  // namespace dwellmark::core
