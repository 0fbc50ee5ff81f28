// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace dwellmark::test {

// Runs the thread's messages until `done` holds or `limit` passes; whether it held. The
// limit is generous: it only ends a test whose condition never comes.
inline bool pumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

// A plain top-level window of the test's own, destroyed when it goes.
class TestWindow {
public:
    explicit TestWindow(const std::u16string& title, int show = SW_SHOWNORMAL)
    {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"DwellmarkTestWindow";
        ::RegisterClassExW(&windowClass);
        window_ = ::CreateWindowExW(0, L"DwellmarkTestWindow",
                                    reinterpret_cast<const wchar_t*>(title.c_str()),
                                    WS_OVERLAPPEDWINDOW, 40, 40, 320, 200, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
        if (window_ && show != SW_HIDE) ::ShowWindow(window_, show);
    }
    ~TestWindow()
    {
        if (window_) ::DestroyWindow(window_);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND handle() const { return window_; }
    std::uint64_t id() const { return reinterpret_cast<std::uintptr_t>(window_); }

private:
    HWND window_ = nullptr;
};

}  // namespace dwellmark::test
