// SPDX-License-Identifier: GPL-3.0-or-later
// One foreground sample on KDE Plasma, as the tick takes it every 3 seconds: the caption and the
// process come from what our KWin script pushed last, so a sample asks KWin nothing. The first
// sample after a focus change reads the program from /proc once, measured apart. Needs KWin with
// a Qt test window; run it inside tests/kwin/with-kwin-session.
#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/kwin/kwin_desktop.h"
#include "platform/kwin/kwin_watcher.h"
#include "platform_bench_test_window.h"

using dwellmark::platform::KWinDesktop;

namespace {

// The desktop with the test window in front, for `measure`.
template <typename Measure>
void withTestWindow(benchmark::State& state, Measure measure)
{
    ::withTestWindow(state, KWinDesktop::create(QStringLiteral(DWELLMARK_KWIN_SCRIPTS)),
                     "needs KWin (with-kwin-session)", measure);
}

void BM_KWinSample_QtWindowOnKWin(benchmark::State& state)
{
    withTestWindow(state, [&state](KWinDesktop& desktop) {
        for (auto _ : state) benchmark::DoNotOptimize(desktop.sampleForeground());
    });
}

// A focus change as the script delivers it, then the first sample after it.
void BM_KWinFocusChange_PushAndFirstSample(benchmark::State& state)
{
    withTestWindow(state, [&state](KWinDesktop& desktop) {
        const auto active = desktop.watcher().active();
        const QString caption = QString::fromStdU16String(active.caption);
        const QString resourceClass = QString::fromStdString(active.resourceClass);
        const QString pid = QString::number(active.pid);
        for (auto _ : state) {
            desktop.watcher().Activated(caption, resourceClass, pid);
            benchmark::DoNotOptimize(desktop.sampleForeground());
        }
    });
}

}  // namespace

BENCHMARK(BM_KWinSample_QtWindowOnKWin)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_KWinFocusChange_PushAndFirstSample)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
