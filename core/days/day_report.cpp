// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/days/day_report.h"

#include <algorithm>
#include <limits>

#include "core/days/day_files.h"
#include "core/journal/journal_reader.h"
#include "core/text_file.h"

namespace dwellmark::core {

namespace fs = std::filesystem;

namespace {

std::vector<KeyTotal> totalsBy(const DayReport& report, std::uint32_t ReportRow::*key,
                               const std::vector<std::string>& texts)
{
    std::vector<KeyTotal> totals(texts.size());
    for (std::uint32_t i = 0; i < totals.size(); ++i) totals[i].key = i;
    for (const ReportRow& row : report.rows) {
        KeyTotal& total = totals[row.*key];
        total.samples += row.samples;
        total.economizedSamples += row.economizedSamples;
        total.wastedSamples += row.wastedSamples;
    }
    std::erase_if(totals, [](const KeyTotal& t) { return t.samples == 0; });
    std::sort(totals.begin(), totals.end(), [&texts](const KeyTotal& a, const KeyTotal& b) {
        if (a.samples != b.samples) return a.samples > b.samples;
        return texts[a.key] < texts[b.key];
    });
    return totals;
}

}  // namespace

DayReport BuildDayReport(const DayReportRequest& request)
{
    DayReport report;
    report.period = request.period;
    report.periodText = request.periodText;

    std::error_code error;
    if (!fs::is_directory(request.journalFolder, error)) {
        throw ReportError("No journal in " + request.journalFolder.string() +
                          " (Dwellmark writes it there while it runs).");
    }
    std::vector<std::string> machines;
    try {
        machines = JournalMachines(request.journalFolder, &report.skippedFiles);
    } catch (const FileError& failure) {
        throw ReportError(failure.what());
    }
    if (!request.machine.empty()) {
        if (std::find(machines.begin(), machines.end(), request.machine) == machines.end()) {
            std::string known;
            for (const std::string& name : machines) known += (known.empty() ? "" : ", ") + name;
            throw ReportError("No machine '" + request.machine + "' in the journal " +
                              request.journalFolder.string() +
                              (known.empty() ? " (it holds none)." : " (it holds " + known + ")."));
        }
        machines = {request.machine};
    }
    report.machines = machines;

    const std::int64_t first = DayNumber(request.period.from);
    const std::int64_t count = DayNumber(request.period.to) - first + 1;
    report.days.resize(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
    for (std::size_t i = 0; i < report.days.size(); ++i)
        report.days[i].date = DateOfDayNumber(first + static_cast<std::int64_t>(i));

    // The file names say which days hold anything, so the timeline gathers only the days it
    // may keep instead of a whole year's stretches.
    std::vector<std::vector<std::pair<CivilDate, fs::path>>> filesOf(machines.size());
    std::vector<CivilDate> dates;
    std::vector<bool> listed(machines.size(), true);
    for (std::uint32_t m = 0; m < machines.size(); ++m) {
        try {
            filesOf[m] = JournalDayFiles(request.journalFolder / machines[m], request.period.from,
                                         request.period.to);
        } catch (const FileError& failure) {
            // One machine's folder that cannot be listed hides only that machine.
            report.skippedFiles.push_back(
                FailureNotice(request.journalFolder / machines[m], failure.what()));
            listed[m] = false;
        }
        for (const auto& file : filesOf[m]) dates.push_back(file.first);
    }
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    const std::size_t timelineDays = static_cast<std::size_t>(std::max(request.timelineDays, 0));
    CivilDate timelineFrom = request.period.from;
    if (timelineDays == 0)
        timelineFrom = CivilDate{10000, 1, 1};  // past every day: no timeline
    else if (dates.size() > timelineDays)
        timelineFrom = dates[dates.size() - timelineDays];
    std::vector<DayFile> files;
    for (std::uint32_t m = 0; m < machines.size(); ++m) {
        for (auto& [date, path] : filesOf[m]) {
            DayFile file;
            file.day = static_cast<std::int32_t>(DayNumber(date) - first);
            file.machine = m;
            file.path = std::move(path);
            file.timeline = date >= timelineFrom;
            files.push_back(std::move(file));
        }
    }
    // Day by day, as the rows go.
    std::stable_sort(files.begin(), files.end(),
                     [](const DayFile& a, const DayFile& b) { return a.day < b.day; });
    const std::size_t refusedBefore = report.skippedFiles.size();
    ReadDayFiles(files, request.readers, report);
    // What could not be read is left out; the report fails only when nothing could be read.
    const std::size_t unread = report.skippedFiles.size() - refusedBefore;
    bool readSomething = files.size() > unread;
    for (std::uint32_t m = 0; m < machines.size(); ++m)
        readSomething = readSomething || (listed[m] && filesOf[m].empty());
    if (!report.skippedFiles.empty() && !readSomething) {
        const JournalNotice& first = report.skippedFiles.front();
        throw ReportError("Nothing of the journal could be read: " + first.file + ": " +
                          first.reason + ".");
    }

    // The timeline keeps the last days that hold anything.
    std::vector<std::int32_t> spanDays;
    for (const TimelineSpan& span : report.timeline) spanDays.push_back(span.day);
    std::sort(spanDays.begin(), spanDays.end());
    spanDays.erase(std::unique(spanDays.begin(), spanDays.end()), spanDays.end());
    const std::int32_t keepFrom =
        spanDays.size() > static_cast<std::size_t>(std::max(request.timelineDays, 0))
            ? spanDays[spanDays.size() -
                       static_cast<std::size_t>(std::max(request.timelineDays, 0))]
            : std::numeric_limits<std::int32_t>::min();
    std::erase_if(report.timeline, [keepFrom](const TimelineSpan& s) { return s.day < keepFrom; });
    if (request.timelineDays <= 0) report.timeline.clear();
    return report;
}

std::vector<KeyTotal> ApplicationTotals(const DayReport& report)
{
    return totalsBy(report, &ReportRow::application, report.applications);
}

std::vector<KeyTotal> WindowTotals(const DayReport& report)
{
    return totalsBy(report, &ReportRow::window, report.windows);
}

ReportDay PeriodTotals(const DayReport& report)
{
    ReportDay total;
    total.date = report.period.from;
    for (const ReportDay& day : report.days) {
        total.samples += day.samples;
        total.economizedSamples += day.economizedSamples;
        total.wastedSamples += day.wastedSamples;
        total.awaySamples += day.awaySamples;
        total.pausedSamples += day.pausedSamples;
        total.privateSamples += day.privateSamples;
    }
    return total;
}

}  // namespace dwellmark::core
