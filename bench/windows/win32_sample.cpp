// SPDX-License-Identifier: GPL-3.0-or-later
// Times the Win32 backend's foreground sample, the tick's one desktop call, and prints the time
// per call in microseconds (the aim is under 50). The window in front belongs to another program (a
// second copy of this one), as the windows the tick samples do: the system answers for those
// differently than for a program's own windows. The calls a sample makes are timed alone too:
// GetForegroundWindow, the least a sample can cost, tells how busy the window server was.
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
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win32/win32_desktop.h"

namespace {

constexpr wchar_t kShowWindow[] = L"--window";

// The other program: a window in front until it is closed.
int showWindow()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam,
                                 LPARAM lParam) -> LRESULT {
        if (message == WM_DESTROY) ::PostQuitMessage(0);
        return ::DefWindowProcW(window, message, wParam, lParam);
    };
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"DwellmarkBenchWindow";
    ::RegisterClassExW(&windowClass);
    const HWND window = ::CreateWindowExW(0, L"DwellmarkBenchWindow", L"Bench – Fenster 日本",
                                          WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 200,
                                          nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetForegroundWindow(window);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    return 0;
}

DWORD processInFront()
{
    DWORD processId = 0;
    if (const HWND window = ::GetForegroundWindow()) {
        ::GetWindowThreadProcessId(window, &processId);
    }
    return processId;
}

// The median of 20 batches' mean time per call: on a busy machine a batch in which the
// program or the window server waited for a core says nothing about the calls.
template <typename Call>
double meanMicroseconds(long calls, Call call)
{
    constexpr int kBatches = 20;
    const long perBatch = std::max(1L, calls / kBatches);
    std::vector<double> means;
    for (int batch = 0; batch < kBatches; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < perBatch; ++i) call();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        means.push_back(seconds * 1e6 / static_cast<double>(perBatch));
    }
    std::nth_element(means.begin(), means.begin() + kBatches / 2, means.end());
    return means[kBatches / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 1 && std::wcscmp(argv[1], kShowWindow) == 0) return showWindow();
    const long calls = argc > 1 ? std::max(1L, std::wcstol(argv[1], nullptr, 10)) : 20000;

    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = std::wstring(L"\"") + self + L"\" " + kShowWindow;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION other{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &other)) {
        std::printf("the other program could not start\n");
        return 1;
    }
    // Until its window is in front (or 20 s have passed: the figure is then said to be of
    // another window).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (processInFront() != other.dwProcessId && std::chrono::steady_clock::now() < limit) {
        ::Sleep(20);
    }
    const HWND window = ::GetForegroundWindow();

    dwellmark::platform::Win32Desktop desktop;
    std::size_t units = 0;
    for (int i = 0; i < 100; ++i) units += desktop.sampleForeground().title.size();
    const double sample = meanMicroseconds(calls, [&] {
        const auto got = desktop.sampleForeground();
        units += got.title.size() + got.imagePath.size();
    });
    const double front =
        meanMicroseconds(calls, [&] { units += ::GetForegroundWindow() == window ? 1 : 0; });
    wchar_t title[256];
    const double text = meanMicroseconds(calls, [&] {
        units += static_cast<std::size_t>(::InternalGetWindowText(window, title, 256));
    });
    const double owner = meanMicroseconds(calls, [&] {
        DWORD processId = 0;
        units += ::GetWindowThreadProcessId(window, &processId);
    });
    const auto last = desktop.sampleForeground();
    std::printf(
        "sampleForeground: %.2f us per call (median of 20 batches, %ld calls); alone: "
        "GetForegroundWindow %.2f us, "
        "InternalGetWindowText %.2f us, GetWindowThreadProcessId %.2f us (%s window in front; "
        "%zu title and %zu path units; %zu units read)\n",
        sample, calls, front, text, owner,
        processInFront() == other.dwProcessId ? "another program's" : "NOT the other program's",
        last.title.size(), last.imagePath.size(), units);

    ::PostMessageW(window, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(other.hProcess, 10000) != WAIT_OBJECT_0) {
        ::TerminateProcess(other.hProcess, 1);
    }
    ::CloseHandle(other.hThread);
    ::CloseHandle(other.hProcess);
    return last.title.empty() || last.imagePath.empty() ? 1 : 0;
}
