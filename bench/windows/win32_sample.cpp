// SPDX-License-Identifier: GPL-3.0-or-later
// Times the Win32 backend's foreground sample, the tick's one desktop call, and prints the mean
// in microseconds (the aim is under 50). A window of its own is put in front, so that the
// sample reads a real title and image path.
//
// Run it in the Windows build under Wine, on the display the test session gives:
//   scripts/build-windows core
//   tests/windows/with-wine-session tests/windows/run-under-wine
//       build-windows/bench/windows/win32_sample_bench.exe [calls]
// (one command line; the optional count of calls defaults to 20000).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/win32/win32_desktop.h"

int main(int argc, char** argv)
{
    const long calls = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 20000;

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"DwellmarkBenchWindow";
    ::RegisterClassExW(&windowClass);
    const HWND window = ::CreateWindowExW(0, L"DwellmarkBenchWindow", L"Bench – Fenster 日本",
                                          WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 200,
                                          nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetForegroundWindow(window);
    // Until the window is in front (or 10 s have passed: the figure is then said to be
    // without one).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::GetForegroundWindow() != window && std::chrono::steady_clock::now() < limit) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }

    dwellmark::platform::Win32Desktop desktop;
    std::size_t characters = 0;
    for (int i = 0; i < 100; ++i) characters += desktop.sampleForeground().title.size();
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; ++i) {
        const auto sample = desktop.sampleForeground();
        characters += sample.title.size() + sample.imagePath.size();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto sample = desktop.sampleForeground();
    std::printf(
        "sampleForeground: %.2f us mean over %ld calls (%s window in front; %zu path "
        "units; %zu units read)\n",
        seconds * 1e6 / static_cast<double>(calls), calls,
        ::GetForegroundWindow() == window ? "own" : "NOT the own", sample.imagePath.size(),
        characters);
    ::DestroyWindow(window);
    return sample.title.empty() || sample.imagePath.empty() ? 1 : 0;
}
