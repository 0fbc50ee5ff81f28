// SPDX-License-Identifier: GPL-3.0-or-later
// A report over a whole year of five machines' 8-hour days (about 880,000 journal lines), in
// the HTML form that reads and draws the most; and the tick's journal work against a tick
// without it. DWELLMARK_BENCH_JOURNAL names a folder to keep the generated journal in, for
// bench/report_year.sh, which runs the real program on it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/categories/category_file.h"
#include "core/categories/category_report.h"
#include "core/days/day_report.h"
#include "core/days/report_formats.h"
#include "core/journal/journal.h"
#include "core/sampling_tick.h"
#include "core/text.h"

using namespace dwellmark::core;
namespace fs = std::filesystem;

namespace {

constexpr int kMachines = 5;
constexpr CivilDate kFirstDay{2025, 1, 1};
constexpr int kDays = 365;

// Runs of about a minute, from 09:00 for 8 hours, over 40 applications and a few thousand
// windows (some of them one-off browser tabs).
void writeYear(const fs::path& root)
{
    std::mt19937 random(20251231);
    std::geometric_distribution<int> runLength(1.0 / 20);
    std::uniform_int_distribution<int> sign(0, 9);
    for (int m = 0; m < kMachines; ++m) {
        const fs::path folder = root / ("machine-" + std::to_string(m + 1));
        fs::create_directories(folder);
        for (int d = 0; d < kDays; ++d) {
            const CivilDate date = DateOfDayNumber(DayNumber(kFirstDay) + d);
            std::string bytes;
            int second = 9 * 3600;
            int left = 8 * 1200;
            while (left > 0) {
                const int samples = std::min(left, 1 + runLength(random));
                const int app = static_cast<int>(random() % 40);
                const int window = static_cast<int>(random() % 150);
                JournalLine line;
                line.secondOfDay = second;
                line.utcOffsetSeconds = 3600;
                line.samples = samples;
                const int s = sign(random);
                line.sign = s == 0   ? RuleSign::Positive
                            : s == 1 ? RuleSign::Negative
                                     : RuleSign::None;
                const std::u16string name = u"app" + decimal(app);
                line.applicationKey = name + u" /usr/lib/" + name + u"/" + name;
                line.windowKey =
                    (app < 4 && window % 3 == 0
                         ? u"Tab " + decimal(random() % 100000) + u" about something"
                         : u"Document " + decimal(window) + u" - Application " + decimal(app)) +
                    u" | " + name;
                AppendJournalLine(bytes, line);
                second += samples * 3;
                left -= samples;
            }
            std::ofstream(JournalDayFile(folder, date), std::ios::binary) << bytes;
        }
    }
}

const fs::path& yearJournal()
{
    static const fs::path root = [] {
        const char* kept = std::getenv("DWELLMARK_BENCH_JOURNAL");
        fs::path folder =
            kept && *kept ? fs::path(kept) : fs::temp_directory_path() / "dwellmark-bench-journal";
        if (!fs::exists(folder / "machine-5")) {
            fs::remove_all(folder);
            writeYear(folder);
        }
        return folder;
    }();
    return root;
}

void BM_ReportHtmlYear(benchmark::State& state)
{
    DayReportRequest request;
    request.journalFolder = yearJournal();
    request.period = {kFirstDay, DateOfDayNumber(DayNumber(kFirstDay) + kDays - 1)};
    request.periodText = "2025-01-01..2025-12-31";
    std::size_t bytes = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        const DayReport report = BuildDayReport(request);
        const std::string html = ReportHtml(report);
        bytes = html.size();
        rows = static_cast<std::int64_t>(report.rows.size());
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["html_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ReportHtmlYear)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100 conditions over 25 categories of a two-level tree, a third of them regular expressions;
// most windows meet many of them before one takes them, the tabs meet all of them.
CategorySet hundredConditions()
{
    CategorySet set;
    for (int i = 0; i < 100; ++i) {
        if (i % 4 == 0) {
            set.categories.push_back(
                {u"Group " + decimal(i / 20) + u"/Category " + decimal(i / 4), {}});
        }
        CategoryCondition condition;
        if (i % 3 == 0) {
            condition.field = ConditionField::Title;
            condition.kind = RuleKind::Regex;
            condition.pattern = u"^Document " + decimal(i) + u" - Application [0-9]+$";
        } else if (i % 3 == 1) {
            condition.field = ConditionField::Program;
            condition.pattern = u"app" + decimal(i % 40 + 100);  // no such program
        } else {
            condition.field = ConditionField::Key;
            condition.pattern = u"Document " + decimal(i + 50) + u" - ";
        }
        set.categories.back().conditions.push_back(std::move(condition));
    }
    return set;
}

// The same report by category: the categories file is written into the journal folder for
// bench/report_year.sh, which runs the program with --by category on it.
void BM_ReportHtmlYearByCategory(benchmark::State& state)
{
    SaveCategoryFile(yearJournal(), hundredConditions());
    DayReportRequest request;
    request.journalFolder = yearJournal();
    request.period = {kFirstDay, DateOfDayNumber(DayNumber(kFirstDay) + kDays - 1)};
    request.periodText = "2025-01-01..2025-12-31";
    std::size_t bytes = 0;
    double categorised = 0;
    for (auto _ : state) {
        DayReport report = BuildDayReport(request);
        const CategoryFileState categories = LoadCategoryFile(request.journalFolder);
        auto breakdown = std::make_shared<CategoryBreakdown>(
            CategorizeReport(report, categories.set.categories));
        categorised = breakdown->nodes.empty() || !breakdown->nodes.back().uncategorised
                          ? 1.0
                          : 1.0 - static_cast<double>(breakdown->nodes.back().samples) /
                                      static_cast<double>(PeriodTotals(report).samples);
        report.categories = std::move(breakdown);
        const std::string html = ReportHtml(report);
        bytes = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["html_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["categorised"] = categorised;
}
BENCHMARK(BM_ReportHtmlYearByCategory)->Unit(benchmark::kMillisecond)->Iterations(3);

// The core tick alone, and with the journal's sample: a window that stays in front (the usual
// tick) and one that changes at every tick (the worst).
void tick(benchmark::State& state, bool journal)
{
    UsageLedger ledger;
    TickState tickState;
    const SystemTimeZone zone;
    Journal dayJournal(fs::temp_directory_path() / "dwellmark-bench-unused", zone);
    const std::u16string path = u"/usr/lib/browser/browser";
    const std::u16string titles[2] = {u"Some browser tab about topic 42 - Browser",
                                      u"Some browser tab about topic 43 - Browser"};
    const bool switching = state.range(0) != 0;
    std::int64_t now = 1'760'000'000;
    int i = 0;
    for (auto _ : state) {
        const TickBegin begun = BeginTick(ledger, tickState, titles[switching ? i & 1 : 0], path);
        const std::u16string lastAccess =
            FinishTick(ledger, begun, begun.pointSeconds, path, 12, 35);
        if (journal) {
            dayJournal.addSample(now, begun.windowKey, begun.executableFileName, path,
                                 RuleSign::None);
        }
        benchmark::DoNotOptimize(lastAccess);
        now += 3;
        ++i;
    }
}
void BM_TickWithoutJournal(benchmark::State& state)
{
    tick(state, false);
}
void BM_TickWithJournal(benchmark::State& state)
{
    tick(state, true);
}
// About a working day of ticks per run, so that the runs waiting stay as many as a save leaves.
BENCHMARK(BM_TickWithoutJournal)->Arg(0)->Arg(1)->Iterations(10000);
BENCHMARK(BM_TickWithJournal)->Arg(0)->Arg(1)->Iterations(10000);

}  // namespace
