// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform_bench_wait.h"

inline const std::u16string kBenchWindowTitle = u"Dwellmark benchmark 🕒 ü";

// The Qt test window in front, as `desktop` sees it; false when it never got there. A desktop
// may take the focus back once after it starts (GNOME Shell's overview), so activation is
// tried a few times.
template <typename Desktop>
bool testWindowInFront(Desktop& desktop, QProcess& window)
{
    const std::u16string& title = kBenchWindowTitle;
    window.start(QStringLiteral(DWELLMARK_QT_TEST_WINDOW), {QString::fromStdU16String(title)});
    if (!waitUntil([&] { return desktop.findWindowByTitle(title) != 0; })) return false;
    for (int attempt = 0; attempt < 5; ++attempt) {
        desktop.activateWindow(desktop.findWindowByTitle(title));
        if (waitUntil([&] {
                const auto sample = desktop.sampleForeground();
                return sample.title == title && !sample.imagePath.empty();
            })) {
            return true;
        }
    }
    return false;
}

// Runs `measure(desktop)` with the test window in front; the benchmark is skipped, saying
// `missing`, when there is no desktop, and when the window never comes to the front.
template <typename Desktop, typename Measure>
void withTestWindow(benchmark::State& state, std::unique_ptr<Desktop> desktop, const char* missing,
                    Measure measure)
{
    if (!desktop) return state.SkipWithError(missing);
    QProcess window;
    if (testWindowInFront(*desktop, window)) {
        measure(*desktop);
    } else {
        state.SkipWithError("the test window never came to the front");
    }
    window.kill();
    window.waitForFinished();
}
