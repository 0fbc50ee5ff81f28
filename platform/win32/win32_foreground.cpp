// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/win32_foreground.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <psapi.h>

#include <vector>

#include "platform/win32/win32_text.h"

namespace dwellmark::platform::win32 {

namespace {

std::u16string titleOf(HWND window)
{
    const int length = ::GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1);
    const int got = ::GetWindowTextW(window, text.data(), length + 1);
    return got > 0 ? fromWide(text.data(), static_cast<std::size_t>(got)) : std::u16string();
}

std::u16string imagePathOf(DWORD processId)
{
    if (processId == 0) return {};
    // The limited query is what an elevated or protected process still grants; reading its
    // memory is asked for too, as older systems need for the image name.
    const HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, processId);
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

}  // namespace

ForegroundSample ForegroundSampler::sample()
{
    const HWND window = ::GetForegroundWindow();
    if (!window) return {};
    ForegroundSample sample{titleOf(window), {}};
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    // The same window of the same process: a handle that was freed and made again carries
    // another generation in its upper bits, and the window ended with its process anyway.
    const auto handle = reinterpret_cast<std::uintptr_t>(window);
    if (handle == window_ && processId == processId_) {
        sample.imagePath = imagePath_;
        return sample;
    }
    sample.imagePath = imagePathOf(processId);
    // A path that could not be read is asked for again next time.
    window_ = sample.imagePath.empty() ? 0 : handle;
    processId_ = processId;
    imagePath_ = sample.imagePath;
    return sample;
}

}  // namespace dwellmark::platform::win32
