// SPDX-License-Identifier: GPL-3.0-or-later
// One foreground sample on GNOME Shell, as the tick takes it every 3 seconds: the title and the
// process come from what Dwellmark's extension announced last, so a sample asks the shell
// nothing. The first sample after a focus change reads the program from /proc once, measured
// apart. Needs GNOME Shell with the extension and a Qt test window; run it inside
// tests/gnome/with-gnome-session.
#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/gnome/gnome_shell_desktop.h"
#include "platform_bench_test_window.h"

using dwellmark::platform::GnomeShellDesktop;

namespace {

// The desktop with the test window in front, for `measure`.
template <typename Measure>
void withTestWindow(benchmark::State& state, Measure measure)
{
    ::withTestWindow(state, GnomeShellDesktop::create(), "needs GNOME Shell with the extension",
                     measure);
}

void BM_GnomeSample_QtWindowOnGnomeShell(benchmark::State& state)
{
    withTestWindow(state, [&state](GnomeShellDesktop& desktop) {
        for (auto _ : state) benchmark::DoNotOptimize(desktop.sampleForeground());
    });
}

// A focus change as the extension's signal delivers it, then the first sample after it.
void BM_GnomeFocusChange_SignalAndFirstSample(benchmark::State& state)
{
    withTestWindow(state, [&state](GnomeShellDesktop& desktop) {
        const auto focus = desktop.listener().focus;
        const QString title = QString::fromStdU16String(focus.title);
        const QString wmClass = QString::fromStdString(focus.wmClass);
        for (auto _ : state) {
            desktop.listener().focusChanged(title, wmClass, focus.pid);
            benchmark::DoNotOptimize(desktop.sampleForeground());
        }
    });
}

}  // namespace

BENCHMARK(BM_GnomeSample_QtWindowOnGnomeShell)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GnomeFocusChange_SignalAndFirstSample)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
