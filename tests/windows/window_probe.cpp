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
//   window_probe resources PROGRAM  prints the icon, version information and manifest that
//                                   Explorer shows of PROGRAM
//   window_probe end-session TITLE FILE
//                                   the same, making FILE read-only between the query and the
//                                   end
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

int endSession(HWND target, bool ends, const std::wstring& makeReadOnly = {})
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
    // A file that can no longer be written between the query and the end: the program must
    // not stop the end to ask about it.
    if (!makeReadOnly.empty() &&
        !::SetFileAttributesW(makeReadOnly.c_str(), FILE_ATTRIBUTE_READONLY)) {
        std::printf("cannot make the file read-only\n");
        return 2;
    }
    for (HWND window : search.found) {
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(window, WM_ENDSESSION, mayEnd && ends, 0, SMTO_NORMAL, kLimitMs,
                              &ignored);
    }
    return mayEnd ? 0 : 1;
}

// What Explorer reads of a program without running it: prints "icon", the version
// information's product, version and description, and the manifest's supported systems and
// long-path setting, one per line.
int resources(const std::wstring& program)
{
    const HMODULE module = ::LoadLibraryExW(
        program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) {
        std::printf("cannot load %lu\n", ::GetLastError());
        return 1;
    }
    if (::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14))) std::printf("icon\n");
    if (const HRSRC manifest = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const HGLOBAL loaded = ::LoadResource(module, manifest);
        const char* text = static_cast<const char*>(::LockResource(loaded));
        const std::string xml(text, ::SizeofResource(module, manifest));
        if (xml.find("8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a") != std::string::npos) {
            std::printf("manifest: Windows 10 and 11\n");
        }
        if (xml.find(">true</longPathAware>") != std::string::npos) {
            std::printf("manifest: long paths\n");
        }
    }
    ::FreeLibrary(module);
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &ignored);
    if (size == 0) return 0;
    std::vector<char> info(size);
    if (!::GetFileVersionInfoW(program.c_str(), 0, size, info.data())) return 0;
    for (const wchar_t* name : {L"ProductName", L"ProductVersion", L"FileDescription"}) {
        wchar_t* value = nullptr;
        UINT length = 0;
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (::VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value),
                             &length) &&
            length > 0) {
            printUtf8(std::wstring(name) + L": " + value);
        }
    }
    return 0;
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
    if (command == L"resources" && argc == 3) return resources(argv[2]);
    if (command == L"end-session" && argc == 4) {
        const HWND window = windowTitled(argv[2]);
        return window ? endSession(window, true, argv[3]) : 1;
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
