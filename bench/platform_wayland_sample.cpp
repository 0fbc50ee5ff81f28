// SPDX-License-Identifier: GPL-3.0-or-later
// One foreground sample on a wlroots compositor, as the tick takes it every 3 seconds: the
// events that arrived are read, and the activated window's title and program come from memory.
// A focus change costs one question to sway about the window's process, measured apart. Needs
// sway with foot; run it inside tests/wayland/with-sway-session.
#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/wayland_desktop.h"
#include "platform_bench_wait.h"

using dwellmark::platform::WaylandDesktop;
using dwellmark::platform::WindowId;
namespace wayland = dwellmark::platform::wayland;

namespace {

const std::u16string kTitle = u"Dwellmark benchmark 🕒 ü";

// A foot window in front, as the backend sees it; false when it never got there.
bool footInFront(WaylandDesktop& desktop, QProcess& foot)
{
    foot.start(QStringLiteral("foot"),
               {QStringLiteral("--log-level=error"), QStringLiteral("--title"),
                QString::fromStdU16String(kTitle), QStringLiteral("sleep"), QStringLiteral("600")});
    WindowId window = 0;
    if (!waitUntil([&] { return (window = desktop.findWindowByTitle(kTitle)) != 0; })) return false;
    desktop.activateWindow(window);
    return waitUntil([&] {
        const auto sample = desktop.sampleForeground();
        return sample.title == kTitle && sample.imagePath == u"/usr/bin/foot";
    });
}

void BM_WaylandSample_FootOnSway(benchmark::State& state)
{
    std::unique_ptr<WaylandDesktop> desktop = WaylandDesktop::create();
    if (!desktop) return state.SkipWithError("needs a wlroots compositor (with-sway-session)");
    QProcess foot;
    if (footInFront(*desktop, foot)) {
        for (auto _ : state) benchmark::DoNotOptimize(desktop->sampleForeground());
    } else {
        state.SkipWithError("foot never came to the front");
    }
    foot.kill();
    foot.waitForFinished();
}

// What a focus change adds once: sway's layout tree and the window's process in it.
void BM_WaylandFocusChange_SwayTreePid(benchmark::State& state)
{
    const std::optional<wayland::SwayIpc> sway = wayland::SwayIpc::fromEnvironment();
    std::unique_ptr<WaylandDesktop> desktop = WaylandDesktop::create();
    if (!sway || !desktop) return state.SkipWithError("needs sway (with-sway-session)");
    QProcess foot;
    if (footInFront(*desktop, foot)) {
        const std::string title = QString::fromStdU16String(kTitle).toStdString();
        for (auto _ : state)
            benchmark::DoNotOptimize(wayland::swayPidOf(sway->tree(), title, "foot"));
    } else {
        state.SkipWithError("foot never came to the front");
    }
    foot.kill();
    foot.waitForFinished();
}

}  // namespace

BENCHMARK(BM_WaylandSample_FootOnSway)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WaylandFocusChange_SwayTreePid)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
