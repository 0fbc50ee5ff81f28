// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/days/day_totals_cache.h"

#include <algorithm>
#include <unordered_map>

#include "core/days/day_files.h"
#include "core/journal/journal_reader.h"
#include "core/text_file.h"

namespace dwellmark::core {

namespace fs = std::filesystem;

namespace {

struct Counts {
    std::int64_t samples = 0;
    std::int64_t economized = 0;
    std::int64_t wasted = 0;
};

std::vector<NamedTotal> sortedTotals(const std::vector<std::string>& names,
                                     const std::vector<Counts>& counts)
{
    std::vector<NamedTotal> totals;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (counts[i].samples == 0) continue;
        totals.push_back({names[i], counts[i].samples, counts[i].economized, counts[i].wasted});
    }
    std::sort(totals.begin(), totals.end(), [](const NamedTotal& a, const NamedTotal& b) {
        if (a.samples != b.samples) return a.samples > b.samples;
        return a.name < b.name;
    });
    return totals;
}

void addDay(ReportDay& sum, const ReportDay& day)
{
    sum.samples += day.samples;
    sum.economizedSamples += day.economizedSamples;
    sum.wastedSamples += day.wastedSamples;
    sum.awaySamples += day.awaySamples;
    sum.pausedSamples += day.pausedSamples;
    sum.privateSamples += day.privateSamples;
}

bool holdsAnything(const ReportDay& day)
{
    return day.samples + day.awaySamples + day.pausedSamples + day.privateSamples > 0;
}

}  // namespace

DayTotalsCache::DayTotalsCache(fs::path journalFolder) : journalFolder_(std::move(journalFolder)) {}

void DayTotalsCache::refresh(const std::vector<std::string>& machines, const Period& period,
                             std::vector<JournalNotice>& skipped)
{
    const std::int64_t first = DayNumber(period.from);
    const std::int64_t last = DayNumber(period.to);
    // Days whose file is gone are forgotten; the others are read again when they changed, all
    // machines' together so that the readers share the work.
    std::vector<DayFile> stale;
    std::vector<std::pair<Key, Stamp>> staleKeys;
    for (std::uint32_t m = 0; m < machines.size(); ++m) {
        const std::string& machine = machines[m];
        std::vector<std::pair<CivilDate, fs::path>> files;
        try {
            files = JournalDayFiles(journalFolder_ / machine, period.from, period.to);
        } catch (const FileError& failure) {
            // Its days stay as they were read last: the folder may be back next time.
            skipped.push_back(FailureNotice(journalFolder_ / machine, failure.what()));
            continue;
        }
        std::vector<std::int64_t> present;
        for (auto& [date, path] : files) {
            std::error_code error;
            Stamp stamp;
            present.push_back(DayNumber(date));
            // The stamp of the name itself: a link is refused by the reading, not followed.
            const fs::file_status own = fs::symlink_status(path, error);
            if (!error && fs::is_regular_file(own)) stamp.size = fs::file_size(path, error);
            if (!error && fs::is_regular_file(own))
                stamp.changed = fs::last_write_time(path, error);
            if (error) {
                skipped.push_back(
                    FailureNotice(path, "\"" + path.string() + "\". " + error.message()));
                present.pop_back();
                continue;
            }
            const Key key{machine, DayNumber(date)};
            const auto it = entries_.find(key);
            if (it != entries_.end() && it->second.stamp == stamp) continue;
            DayFile file;
            file.day = static_cast<std::int32_t>(stale.size());  // one report day a file
            file.machine = m;
            file.path = std::move(path);
            stale.push_back(std::move(file));
            staleKeys.emplace_back(key, stamp);
        }
        for (auto it = entries_.lower_bound({machine, first});
             it != entries_.end() && it->first.first == machine && it->first.second <= last;) {
            if (std::binary_search(present.begin(), present.end(), it->first.second))
                ++it;
            else
                it = entries_.erase(it);
        }
    }
    if (stale.empty()) return;
    auto report = std::make_shared<DayReport>();
    report->days.resize(stale.size());
    ReadDayFiles(stale, 0, *report);
    // A file that could not be read keeps no entry: it is tried again next time.
    std::vector<bool> unread(stale.size(), false);
    for (const JournalNotice& notice : report->skippedFiles) {
        skipped.push_back(notice);
        for (std::size_t i = 0; i < stale.size(); ++i) {
            if (DisplayFileName(stale[i].path.string()) == notice.file) unread[i] = true;
        }
    }
    // The rows come file by file.
    std::size_t row = 0;
    for (std::size_t i = 0; i < stale.size(); ++i) {
        const auto day = static_cast<std::int32_t>(i);
        if (unread[i]) {
            entries_.erase(staleKeys[i].first);
            continue;
        }
        Entry entry;
        entry.stamp = staleKeys[i].second;
        entry.source = report;
        entry.rowsBegin = row;
        while (row < report->rows.size() && report->rows[row].day == day) ++row;
        entry.rowsEnd = row;
        entry.totals = report->days[i];
        entries_[staleKeys[i].first] = std::move(entry);
        ++dayFilesRead_;
    }
}

DaysSummary DayTotalsCache::summarize(const Period& period, const std::string& machine,
                                      std::size_t topApplications)
{
    DaysSummary summary;
    summary.period = period;
    const std::int64_t first = DayNumber(period.from);
    const std::int64_t count = std::max<std::int64_t>(DayNumber(period.to) - first + 1, 0);
    summary.days.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < summary.days.size(); ++i)
        summary.days[i].date = DateOfDayNumber(first + static_cast<std::int64_t>(i));
    summary.otherSamplesByDay.assign(summary.days.size(), 0);

    std::error_code error;
    if (!fs::is_directory(journalFolder_, error)) return summary;
    std::vector<std::string> machines;
    try {
        machines = JournalMachines(journalFolder_, &summary.skippedFiles);
    } catch (const FileError& failure) {
        throw ReportError(failure.what());
    }
    if (!machine.empty()) {
        if (std::find(machines.begin(), machines.end(), machine) == machines.end()) return summary;
        machines = {machine};
    }
    summary.machines = machines;
    refresh(machines, period, summary.skippedFiles);

    // Days, applications and windows over the machines. Neighbouring days share the report
    // they were read with, so each report's keys are matched to the summary's once, and the
    // rows are added up by number.
    struct Keys {
        std::vector<std::string> names;
        std::unordered_map<std::string, std::uint32_t> ids;
        std::vector<Counts> counts;
        std::uint32_t id(const std::string& name)
        {
            const auto [at, added] =
                ids.try_emplace(name, static_cast<std::uint32_t>(names.size()));
            if (added) {
                names.push_back(name);
                counts.emplace_back();
            }
            return at->second;
        }
    };
    Keys applications;
    Keys windows;
    struct SourceIds {
        std::vector<std::uint32_t> applications;
        std::vector<std::uint32_t> windows;
    };
    std::unordered_map<const DayReport*, SourceIds> sources;
    const auto idsOf = [&](const DayReport& source) -> const SourceIds& {
        const auto [at, added] = sources.try_emplace(&source);
        if (added) {
            for (const std::string& name : source.applications)
                at->second.applications.push_back(applications.id(name));
            for (const std::string& name : source.windows)
                at->second.windows.push_back(windows.id(name));
        }
        return at->second;
    };
    const auto eachEntry = [&](const auto& visit) {
        for (const std::string& name : machines) {
            for (auto it = entries_.lower_bound({name, first});
                 it != entries_.end() && it->first.first == name &&
                 it->first.second < first + count;
                 ++it) {
                visit(static_cast<std::size_t>(it->first.second - first), it->second);
            }
        }
    };
    eachEntry([&](std::size_t day, const Entry& entry) {
        addDay(summary.days[day], entry.totals);
        const SourceIds& ids = idsOf(*entry.source);
        for (std::size_t r = entry.rowsBegin; r < entry.rowsEnd; ++r) {
            const ReportRow& row = entry.source->rows[r];
            for (Counts* c : {&applications.counts[ids.applications[row.application]],
                              &windows.counts[ids.windows[row.window]]}) {
                c->samples += row.samples;
                c->economized += row.economizedSamples;
                c->wasted += row.wastedSamples;
            }
        }
    });
    summary.applications = sortedTotals(applications.names, applications.counts);
    summary.windows = sortedTotals(windows.names, windows.counts);

    // The top applications day by day.
    std::vector<std::int32_t> topIndex(applications.names.size(), -1);
    for (std::size_t i = 0; i < std::min(topApplications, summary.applications.size()); ++i) {
        summary.topApplications.push_back(summary.applications[i].name);
        topIndex[applications.ids.at(summary.applications[i].name)] = static_cast<std::int32_t>(i);
    }
    summary.topSamplesByDay.assign(summary.topApplications.size(),
                                   std::vector<std::int64_t>(summary.days.size(), 0));
    eachEntry([&](std::size_t day, const Entry& entry) {
        const SourceIds& ids = idsOf(*entry.source);
        for (std::size_t r = entry.rowsBegin; r < entry.rowsEnd; ++r) {
            const ReportRow& row = entry.source->rows[r];
            const std::int32_t top = topIndex[ids.applications[row.application]];
            if (top < 0)
                summary.otherSamplesByDay[day] += row.samples;
            else
                summary.topSamplesByDay[static_cast<std::size_t>(top)][day] += row.samples;
        }
    });

    // The timeline of the last day that holds anything: one day, read for its stretches.
    for (auto day = summary.days.rbegin(); day != summary.days.rend(); ++day) {
        if (!holdsAnything(*day)) continue;
        summary.timelineDate = day->date;
        DayReportRequest request;
        request.journalFolder = journalFolder_;
        request.machine = machine;
        request.period = {day->date, day->date};
        request.timelineDays = 1;
        DayReport report;
        try {
            report = BuildDayReport(request);
        } catch (const ReportError&) {
            // Its files went away or turned unreadable since the totals: no timeline this time.
            break;
        }
        for (const TimelineSpan& span : report.timeline) {
            const auto at =
                std::find(machines.begin(), machines.end(), report.machines[span.machine]);
            // A machine that came after the listing above waits for the next summary.
            if (at == machines.end()) continue;
            NamedSpan named;
            named.machine = static_cast<std::uint32_t>(at - machines.begin());
            named.startSecond = span.startSecond;
            named.samples = span.samples;
            named.kind = span.kind;
            named.sign = span.sign;
            if (span.kind == JournalKind::Window)
                named.application = report.applications[span.application];
            summary.timeline.push_back(std::move(named));
        }
        break;
    }
    return summary;
}

}  // namespace dwellmark::core
