// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/win32_foreground.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <psapi.h>

#include <cstddef>
#include <vector>

#include "platform/win32/win32_text.h"

namespace dwellmark::platform::win32 {

std::u16string ImagePathOf(unsigned long processId, OpenProcessFunction open)
{
    if (processId == 0) return {};
    // The limited query alone: Windows grants every right asked for or none, and a program
    // that is not elevated gets no more than this on an elevated or protected process (Task
    // Manager, an administrator's console, an installer). It is all the image name needs.
    const HANDLE process = static_cast<HANDLE>(open(PROCESS_QUERY_LIMITED_INFORMATION, processId));
    if (!process) return {};
    std::u16string path;
    wchar_t text[MAX_PATH];
    DWORD got = ::K32GetProcessImageFileNameW(process, text, MAX_PATH);
    if (got > 0) {
        path = fromWide(text, got);
    } else if (::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        // A path beyond MAX_PATH would otherwise read as none and charge the time to an
        // application without a name.
        std::vector<wchar_t> longText(32768);
        got = ::K32GetProcessImageFileNameW(process, longText.data(),
                                            static_cast<DWORD>(longText.size()));
        if (got > 0) path = fromWide(longText.data(), got);
    }
    ::CloseHandle(process);
    return path;
}

void* OpenProcessForQuery(unsigned long access, unsigned long processId)
{
    return ::OpenProcess(access, FALSE, processId);
}

std::u16string ForegroundSampler::titleOf(void* window)
{
    // The text the window holds, read without a message to its program: one call, which
    // neither waits for a program that hangs nor needs the length first. A full buffer may
    // have cut the title short; it is read again into one twice the size.
    constexpr std::size_t kLongest = std::size_t{1} << 24;
    for (;;) {
        const int capacity = static_cast<int>(title_.size());
        const int got = ::InternalGetWindowText(static_cast<HWND>(window), title_.data(), capacity);
        if (got <= 0) return {};
        if (got < capacity - 1 || title_.size() >= kLongest) {
            return fromWide(title_.data(), static_cast<std::size_t>(got));
        }
        title_.resize(title_.size() * 2);
    }
}

ForegroundSample ForegroundSampler::sample()
{
    const HWND window = ::GetForegroundWindow();
    if (!window) return {};
    ForegroundSample sample{titleOf(window), {}};
    // A window belongs to one process for its whole life, and a handle that was freed and made
    // again carries another generation in its upper bits: the same handle is the same process.
    const auto handle = reinterpret_cast<std::uintptr_t>(window);
    if (handle == window_) {
        sample.imagePath = imagePath_;
        return sample;
    }
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    sample.imagePath = ImagePathOf(processId);
    // A path that could not be read is asked for again next time.
    window_ = sample.imagePath.empty() ? 0 : handle;
    imagePath_ = sample.imagePath;
    return sample;
}

}  // namespace dwellmark::platform::win32
