// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/days/day_report.h"
#include "core/days/period.h"

namespace dwellmark::core {

// Samples of one application or window over a period.
struct NamedTotal {
    std::string name;  // UTF-8 key
    std::int64_t samples = 0;
    std::int64_t economizedSamples = 0;
    std::int64_t wastedSamples = 0;
};

// A stretch of the timeline, its application by name (empty for away and paused spans).
struct NamedSpan {
    std::uint32_t machine = 0;  // index into DaysSummary::machines
    std::int32_t startSecond = 0;
    std::int32_t samples = 0;
    JournalKind kind = JournalKind::Window;
    RuleSign sign = RuleSign::None;
    std::string application;
};

// What the Days page shows of a period.
struct DaysSummary {
    Period period;
    std::vector<std::string> machines;     // those read, sorted
    std::vector<ReportDay> days;           // every day of the period, in order
    std::vector<NamedTotal> applications;  // most first, then by name
    std::vector<NamedTotal> windows;       // most first, then by name
    // The timeline covers the period's last day that holds anything.
    std::optional<CivilDate> timelineDate;
    std::vector<NamedSpan> timeline;  // by machine and time
    // The applications with most samples (most first), their samples day by day, and the
    // samples of all others day by day.
    std::vector<std::string> topApplications;
    std::vector<std::vector<std::int64_t>> topSamplesByDay;  // [application][day]
    std::vector<std::int64_t> otherSamplesByDay;
    // Day files and machine folders left out (unreadable, links, names that are not UTF-8).
    std::vector<JournalNotice> skippedFiles;
};

// The per-day totals of a journal folder, kept between summaries: a day file is read again
// only when its size or time of change differs from when it was read, so moving between
// periods, or coming back to one, costs a listing of the machines' folders and little more.
// Not for use from two threads at once.
class DayTotalsCache {
public:
    explicit DayTotalsCache(std::filesystem::path journalFolder);

    const std::filesystem::path& journalFolder() const { return journalFolder_; }

    // `machine` empty: every machine of the folder. A folder that does not exist yet, or
    // holds no such machine, gives zeros: nothing was tracked there. A day file or machine
    // folder that cannot be read is left out (in skippedFiles) and tried again next time.
    // Throws ReportError when the journal folder cannot be listed.
    DaysSummary summarize(const Period& period, const std::string& machine,
                          std::size_t topApplications);

    // Day files read since the cache was made.
    std::int64_t dayFilesRead() const { return dayFilesRead_; }

private:
    struct Stamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type changed;
        bool operator==(const Stamp&) const = default;
    };
    // One machine's day: its rows live in the report the day was read with.
    struct Entry {
        Stamp stamp;
        std::shared_ptr<const DayReport> source;
        std::size_t rowsBegin = 0;
        std::size_t rowsEnd = 0;
        ReportDay totals;
    };
    using Key = std::pair<std::string, std::int64_t>;  // machine, day number

    void refresh(const std::vector<std::string>& machines, const Period& period,
                 std::vector<JournalNotice>& skipped);

    std::filesystem::path journalFolder_;
    std::map<Key, Entry> entries_;
    std::int64_t dayFilesRead_ = 0;
};

}  // namespace dwellmark::core
