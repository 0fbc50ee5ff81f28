// SPDX-License-Identifier: GPL-3.0-or-later
// The Days page over a year of five machines' 8-hour journals: the time from choosing the
// period to its numbers, tables and charts on screen, the first time (every day file read)
// and again after another period (the per-day totals kept). The journal is the one
// bench/days_year.sh has core_bench write (DWELLMARK_BENCH_JOURNAL).
#include <QApplication>

#include <benchmark/benchmark.h>
#include <memory>

#include "days/DaysPage.h"

namespace {

constexpr dwellmark::core::CivilDate kYearEnd{2025, 12, 31};

// Chooses `period` for every machine and waits until the page shows it, painted. The wait
// sleeps until an event comes, as the program's event loop does: a loop that polls would take
// a core from the reading it waits for.
void showAndWait(DaysPage& page, const QString& period)
{
    page.showPeriod(period, QString());
    while (page.busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    page.repaint();
    QCoreApplication::processEvents();
}

std::unique_ptr<DaysPage> yearPage(const QString& journal)
{
    auto page = std::make_unique<DaysPage>();
    page->setToday([] { return kYearEnd; });
    page->resize(900, 600);
    page->show();
    page->setJournal(journal, QStringLiteral("machine-1"));
    return page;
}

void BM_DaysPageYear(benchmark::State& state, bool cached)
{
    const QString journal = qEnvironmentVariable("DWELLMARK_BENCH_JOURNAL");
    if (journal.isEmpty()) {
        state.SkipWithError("DWELLMARK_BENCH_JOURNAL names no journal (bench/days_year.sh)");
        return;
    }
    const QString year = QStringLiteral("2025-01-01..2025-12-31");
    std::unique_ptr<DaysPage> page;
    if (cached) {
        page = yearPage(journal);
        showAndWait(*page, year);
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (cached)
            showAndWait(*page, QStringLiteral("2025-06-01"));
        else
            page = yearPage(journal);
        state.ResumeTiming();
        showAndWait(*page, year);
    }
    state.counters["day_files_read"] = static_cast<double>(page->dayFilesRead());
}

BENCHMARK_CAPTURE(BM_DaysPageYear, first, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_DaysPageYear, again, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
