// SPDX-License-Identifier: GPL-3.0-or-later
// One foreground sample on X11, as the tick takes it every 3 seconds: the active window, its
// title and owner, and the owner's program path. Needs a display with a window manager; run
// it inside tests/desktop/with-desktop-session.
#include <QCoreApplication>
#include <QProcess>
#include <QRasterWindow>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/x11/x11_desktop.h"
#include "platform_bench_wait.h"

using dwellmark::platform::WindowId;
using dwellmark::platform::X11Desktop;

namespace {

// Makes the window titled `title` active; false when it never shows up or never gets in front.
bool activate(X11Desktop& desktop, const std::u16string& title)
{
    WindowId window = 0;
    if (!waitUntil([&] { return (window = desktop.findWindowByTitle(title)) != 0; })) return false;
    desktop.activateWindow(window);
    return waitUntil([&] { return desktop.sampleForeground().title == title; });
}

void sampleRepeatedly(benchmark::State& state, X11Desktop& desktop)
{
    for (auto _ : state) benchmark::DoNotOptimize(desktop.sampleForeground());
}

// The usual case: a window that names itself in UTF-8 (_NET_WM_NAME) and its pid.
void BM_X11Sample_QtWindow(benchmark::State& state)
{
    std::unique_ptr<X11Desktop> desktop = X11Desktop::create();
    if (!desktop) return state.SkipWithError("needs an X11 display");
    QRasterWindow window;
    const std::u16string title = u"Dwellmark benchmark 🕒";
    window.setTitle(QString::fromStdU16String(title));
    window.show();
    if (!activate(*desktop, title)) return state.SkipWithError("window never became active");
    sampleRepeatedly(state, *desktop);
}

// The slow path: xterm sets only WM_NAME, here as COMPOUND_TEXT that Xlib has to convert.
void BM_X11Sample_XtermCompoundText(benchmark::State& state)
{
    std::unique_ptr<X11Desktop> desktop = X11Desktop::create();
    if (!desktop) return state.SkipWithError("needs an X11 display");
    const std::u16string title = u"Dwellmark Привет 日本 Grüße";
    QProcess xterm;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    xterm.setProcessEnvironment(environment);
    xterm.start("/usr/bin/xterm", {"-T", QString::fromStdU16String(title), "-e", "sleep", "600"});
    if (!xterm.waitForStarted()) return state.SkipWithError("xterm did not start");
    if (activate(*desktop, title)) {
        sampleRepeatedly(state, *desktop);
    } else {
        state.SkipWithError("xterm never became active");
    }
    xterm.kill();
    xterm.waitForFinished();
}

}  // namespace

BENCHMARK(BM_X11Sample_QtWindow)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_X11Sample_XtermCompoundText)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
