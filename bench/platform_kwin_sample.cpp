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
#include "platform_bench_wait.h"

using dwellmark::platform::KWinDesktop;
using dwellmark::platform::WindowId;

namespace {

const std::u16string kTitle = u"Dwellmark benchmark 🕒 ü";

// The test window in front, as the backend sees it; false when it never got there.
bool testWindowInFront(KWinDesktop& desktop, QProcess& window)
{
    window.start(QStringLiteral(DWELLMARK_QT_TEST_WINDOW), {QString::fromStdU16String(kTitle)});
    WindowId found = 0;
    if (!waitUntil([&] { return (found = desktop.findWindowByTitle(kTitle)) != 0; })) return false;
    desktop.activateWindow(found);
    return waitUntil([&] {
        const auto sample = desktop.sampleForeground();
        return sample.title == kTitle && !sample.imagePath.empty();
    });
}

template <typename Measure>
void withTestWindow(benchmark::State& state, Measure measure)
{
    std::unique_ptr<KWinDesktop> desktop =
        KWinDesktop::create(QStringLiteral(DWELLMARK_KWIN_SCRIPTS));
    if (!desktop) return state.SkipWithError("needs KWin (with-kwin-session)");
    QProcess window;
    if (testWindowInFront(*desktop, window)) {
        measure(*desktop);
    } else {
        state.SkipWithError("the test window never came to the front");
    }
    window.kill();
    window.waitForFinished();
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
