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
#include "platform_bench_wait.h"

using dwellmark::platform::GnomeShellDesktop;

namespace {

const std::u16string kTitle = u"Dwellmark benchmark 🕒 ü";

// The test window in front, as the backend sees it; false when it never got there. The shell
// starts in its overview, which may take the focus back once.
bool testWindowInFront(GnomeShellDesktop& desktop, QProcess& window)
{
    window.start(QStringLiteral(DWELLMARK_QT_TEST_WINDOW), {QString::fromStdU16String(kTitle)});
    if (!waitUntil([&] { return desktop.findWindowByTitle(kTitle) != 0; })) return false;
    for (int attempt = 0; attempt < 5; ++attempt) {
        desktop.activateWindow(desktop.findWindowByTitle(kTitle));
        if (waitUntil([&] {
                const auto sample = desktop.sampleForeground();
                return sample.title == kTitle && !sample.imagePath.empty();
            })) {
            return true;
        }
    }
    return false;
}

template <typename Measure>
void withTestWindow(benchmark::State& state, Measure measure)
{
    std::unique_ptr<GnomeShellDesktop> desktop = GnomeShellDesktop::create();
    if (!desktop) return state.SkipWithError("needs GNOME Shell with the extension");
    QProcess window;
    if (testWindowInFront(*desktop, window)) {
        measure(*desktop);
    } else {
        state.SkipWithError("the test window never came to the front");
    }
    window.kill();
    window.waitForFinished();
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
