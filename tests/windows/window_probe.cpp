// SPDX-License-Identifier: GPL-3.0-or-later
// Tells the whole-program checks under Wine what X alone cannot: which window Windows has in
// front, whether a window is minimized, and it sends a program what the system sends when the
// session ends.
//   window_probe front              prints the title of the window in front (UTF-8)
//   window_probe iconic TITLE       succeeds when the top-level window TITLE is minimized
//   window_probe minimize TITLE     minimizes it, as its title bar's button does
//   window_probe end-session TITLE  asks every top-level window of TITLE's process whether the
//                                   session may end, then tells each that it ends, as the
//                                   system does at a logoff; succeeds when every window said
//                                   yes within a minute, and prints how long the query took
//   window_probe cancelled-end-session TITLE
//                                   the same query, then tells each window that the end was
//                                   called off, as when another program refuses it
// Exit codes: 0 yes, 1 no (or no such window), 2 a wrong command line, 3 a window that did
// not answer in time.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring titleOf(HWND window)
{
    std::wstring text(512, L'\0');
    const int got = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

void printUtf8(const std::wstring& text)
{
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                            nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), bytes,
                          nullptr, nullptr);
    std::printf("%s\n", out.c_str());
}

struct Search {
    std::wstring title;
    DWORD processId = 0;  // 0: match by title; else every window of this process
    std::vector<HWND> found;
};

BOOL CALLBACK collect(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<Search*>(data);
    if (search->processId != 0) {
        DWORD processId = 0;
        ::GetWindowThreadProcessId(window, &processId);
        if (processId == search->processId) search->found.push_back(window);
    } else if ((::IsWindowVisible(window) || ::IsIconic(window)) &&
               titleOf(window) == search->title) {
        search->found.push_back(window);
    }
    return TRUE;
}

// The shown (or minimized) top-level window with exactly this title; hidden windows, such as
// a program's message windows, do not count.
HWND windowTitled(const std::wstring& title)
{
    Search search{title, 0, {}};
    ::EnumWindows(&collect, reinterpret_cast<LPARAM>(&search));
    return search.found.empty() ? nullptr : search.found.front();
}

int endSession(HWND target, bool ends)
{
    Search search{{}, 0, {}};
    ::GetWindowThreadProcessId(target, &search.processId);
    ::EnumWindows(&collect, reinterpret_cast<LPARAM>(&search));
    constexpr UINT kLimitMs = 60000;
    const auto start = std::chrono::steady_clock::now();
    bool mayEnd = true;
    // All of the queries first, then the end itself, as the system does.
    for (HWND window : search.found) {
        DWORD_PTR answer = 0;
        if (!::SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, kLimitMs,
                                   &answer)) {
            std::printf("no answer to the session-end query within %u ms\n", kLimitMs);
            return 3;
        }
        if (!answer) mayEnd = false;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("the query took %.0f ms over %zu windows; the session %s\n", ms,
                search.found.size(), mayEnd ? "may end" : "may not end");
    for (HWND window : search.found) {
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(window, WM_ENDSESSION, mayEnd && ends, 0, SMTO_NORMAL, kLimitMs,
                              &ignored);
    }
    return mayEnd ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"front" && argc == 2) {
        const HWND window = ::GetForegroundWindow();
        if (!window) return 1;
        printUtf8(titleOf(window));
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: window_probe front | iconic|minimize|[cancelled-]end-session TITLE\n");
        return 2;
    }
    const HWND window = windowTitled(argv[2]);
    if (!window) return 1;
    if (command == L"iconic") return ::IsIconic(window) ? 0 : 1;
    if (command == L"minimize") {
        ::ShowWindow(window, SW_MINIMIZE);
        return 0;
    }
    if (command == L"end-session") return endSession(window, true);
    if (command == L"cancelled-end-session") return endSession(window, false);
    std::fprintf(stderr, "window_probe: unknown command\n");
    return 2;
}
