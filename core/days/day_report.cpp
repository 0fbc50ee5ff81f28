// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/days/day_report.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "core/journal/journal_reader.h"
#include "core/text_file.h"

namespace dwellmark::core {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kInvalid = std::numeric_limits<std::uint32_t>::max();

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const
    {
        return std::hash<std::string_view>{}(text);
    }
};

// Keys as the journal escapes them, each decoded once. Two escaped forms of one key (bytes
// that are no UTF-8, a hand-made escape) share its number.
class KeySpace {
public:
    explicit KeySpace(std::vector<std::string>& texts) : texts_(texts) {}

    std::uint32_t intern(std::string_view escaped)
    {
        if (const auto it = escaped_.find(escaped); it != escaped_.end()) return it->second;
        std::uint32_t id = kInvalid;
        if (std::optional<std::string> text = UnescapeJournalFieldUtf8(escaped)) {
            const auto [at, added] =
                decoded_.try_emplace(*text, static_cast<std::uint32_t>(texts_.size()));
            if (added) texts_.push_back(std::move(*text));
            id = at->second;
        }
        escaped_.emplace(std::string(escaped), id);
        return id;
    }

private:
    std::vector<std::string>& texts_;
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> escaped_;
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> decoded_;
};

struct Counts {
    std::int64_t samples = 0;
    std::int64_t economized = 0;
    std::int64_t wasted = 0;
};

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
        machines = JournalMachines(request.journalFolder);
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

    KeySpace applications(report.applications);
    KeySpace windows(report.windows);
    std::unordered_map<std::uint64_t, Counts> cells;
    // The file names say which days hold anything, so the timeline gathers only the days it
    // may keep instead of a whole year's stretches.
    std::vector<std::vector<std::pair<CivilDate, fs::path>>> filesOf(machines.size());
    std::vector<CivilDate> dates;
    for (std::uint32_t m = 0; m < machines.size(); ++m) {
        try {
            filesOf[m] = JournalDayFiles(request.journalFolder / machines[m], request.period.from,
                                         request.period.to);
        } catch (const FileError& failure) {
            throw ReportError(failure.what());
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
    for (std::uint32_t m = 0; m < machines.size(); ++m) {
        const std::vector<std::pair<CivilDate, fs::path>>& files = filesOf[m];
        for (const auto& [date, path] : files) {
            const auto dayIndex = static_cast<std::int32_t>(DayNumber(date) - first);
            ReportDay& day = report.days[static_cast<std::size_t>(dayIndex)];
            cells.clear();
            std::int64_t skipped = 0;
            TimelineSpan* open = nullptr;
            const bool onTimeline = date >= timelineFrom;
            const auto addSpan = [&](const JournalFields& f, std::uint32_t application) {
                if (!onTimeline) return;
                if (open && open->kind == f.kind && open->sign == f.sign &&
                    open->application == application &&
                    f.secondOfDay - (open->startSecond + open->samples * 3) <= 3 &&
                    f.secondOfDay >= open->startSecond) {
                    open->samples = static_cast<std::int32_t>(std::max<std::int64_t>(
                        open->samples,
                        (f.secondOfDay - open->startSecond) / 3 + std::int64_t{f.samples}));
                    return;
                }
                TimelineSpan span;
                span.day = dayIndex;
                span.machine = m;
                span.startSecond = f.secondOfDay;
                span.samples = f.samples;
                span.kind = f.kind;
                span.sign = f.sign;
                span.application = application;
                report.timeline.push_back(span);
                open = &report.timeline.back();
            };
            std::size_t overlong = 0;
            try {
                overlong = ReadJournalDayLines(path, [&](std::string_view text) {
                    const std::optional<JournalFields> f = SplitJournalLine(text);
                    if (!f) {
                        ++skipped;
                        return;
                    }
                    if (f->kind == JournalKind::Away) {
                        day.awaySamples += f->samples;
                        addSpan(*f, kInvalid);
                        return;
                    }
                    if (f->kind == JournalKind::Paused) {
                        day.pausedSamples += f->samples;
                        addSpan(*f, kInvalid);
                        return;
                    }
                    const std::uint32_t application = applications.intern(f->applicationKey);
                    const std::uint32_t window = windows.intern(f->windowKey);
                    if (application == kInvalid || window == kInvalid) {
                        ++skipped;
                        return;
                    }
                    Counts& c = cells[(std::uint64_t{application} << 32) | window];
                    c.samples += f->samples;
                    if (CountsAsEconomized(f->sign)) c.economized += f->samples;
                    if (CountsAsWasted(f->sign)) c.wasted += f->samples;
                    addSpan(*f, application);
                });
            } catch (const FileError& failure) {
                throw ReportError(failure.what());
            }
            report.skippedLines += skipped + static_cast<std::int64_t>(overlong);
            const std::size_t firstRow = report.rows.size();
            for (const auto& [key, c] : cells) {
                ReportRow row;
                row.day = dayIndex;
                row.machine = m;
                row.application = static_cast<std::uint32_t>(key >> 32);
                row.window = static_cast<std::uint32_t>(key & 0xFFFFFFFFu);
                row.samples = c.samples;
                row.economizedSamples = c.economized;
                row.wastedSamples = c.wasted;
                day.samples += c.samples;
                day.economizedSamples += c.economized;
                day.wastedSamples += c.wasted;
                report.rows.push_back(row);
            }
            std::sort(report.rows.begin() + static_cast<std::ptrdiff_t>(firstRow),
                      report.rows.end(), [&report](const ReportRow& a, const ReportRow& b) {
                          if (a.samples != b.samples) return a.samples > b.samples;
                          if (a.application != b.application)
                              return report.applications[a.application] <
                                     report.applications[b.application];
                          return report.windows[a.window] < report.windows[b.window];
                      });
        }
    }
    // Machine by machine above; reports go day by day.
    std::stable_sort(report.rows.begin(), report.rows.end(),
                     [](const ReportRow& a, const ReportRow& b) {
                         if (a.day != b.day) return a.day < b.day;
                         return a.machine < b.machine;
                     });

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
    std::stable_sort(report.timeline.begin(), report.timeline.end(),
                     [](const TimelineSpan& a, const TimelineSpan& b) {
                         if (a.day != b.day) return a.day < b.day;
                         if (a.machine != b.machine) return a.machine < b.machine;
                         return a.startSecond < b.startSecond;
                     });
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
    }
    return total;
}

}  // namespace dwellmark::core
