// SPDX-License-Identifier: GPL-3.0-or-later
// Platform benchmarks run inside a QGuiApplication, on xcb when there is a display (the X11
// backend works over Qt's own connection) and offscreen otherwise, where X11 ones skip; the
// Wayland ones talk to the compositor over a connection of their own.
#include <QGuiApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    }
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QGuiApplication app(argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
