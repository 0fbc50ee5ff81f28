// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/win32_desktop.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>
#include <wtsapi32.h>

#include <cstdint>
#include <vector>

#include "platform/win32/own_page.h"
#include "platform/win32/run_value.h"
#include "platform/win32/win32_altgr.h"
#include "platform/win32/win32_away.h"
#include "platform/win32/win32_foreground.h"
#include "platform/win32/win32_text.h"

namespace dwellmark::platform {

namespace {

constexpr wchar_t kWindowClass[] = L"DwellmarkDesktopMessages";
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"Dwellmark";
constexpr wchar_t kStartupApprovedKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// Whether Task Manager or the Startup apps page has turned the Run value off.
bool startupTurnedOff()
{
    unsigned char value[64];
    DWORD bytes = sizeof value;
    const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, kStartupApprovedKey, kRunValue,
                                          RRF_RT_REG_BINARY, nullptr, value, &bytes);
    if (status == ERROR_FILE_NOT_FOUND) return false;
    // A value of another type or size is none Windows wrote; it reads it as on.
    if (status != ERROR_SUCCESS) return false;
    return !win32::StartupApproved(std::string_view(reinterpret_cast<const char*>(value), bytes));
}

// Takes away the turned-off mark, so that the Run value starts the program again; true when
// none is left.
bool clearStartupMark()
{
    const LSTATUS status = ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kStartupApprovedKey, kRunValue);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ||
           status == ERROR_PATH_NOT_FOUND;
}

HWND hwndOf(WindowId window)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

WindowId idOf(HWND window)
{
    return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(window));
}

bool startsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

struct Win32Desktop::Windows {
    Win32Desktop* owner = nullptr;
    HWND hotkey = nullptr;
    HWND session = nullptr;
    // Whether this round of the session end has been told to the handler already: the query
    // is followed by the end itself, which must not save a second time.
    bool sessionEndTold = false;
    // Between the lock of this session and its unlock, as the system tells the session window.
    bool locked = false;
    bool lockNotices = false;

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<Windows*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
        switch (message) {
            case WM_HOTKEY:
                if (self->owner->hotkeyHandler_) {
                    self->owner->hotkeyHandler_(static_cast<int>(wParam));
                }
                return 0;
            case WM_QUERYENDSESSION:
                // The program never stands in the way of the end of the session.
                self->tellSessionEnd((static_cast<DWORD>(lParam) & ENDSESSION_CRITICAL) != 0);
                return TRUE;
            case WM_WTSSESSION_CHANGE:
                if (wParam == WTS_SESSION_LOCK) self->locked = true;
                if (wParam == WTS_SESSION_UNLOCK) self->locked = false;
                return 0;
            case WM_ENDSESSION:
                // Sent without a query too (by a program ending the session forcibly); after
                // a query it only says how the round ended.
                if (wParam && !self->sessionEndTold) {
                    self->tellSessionEnd((static_cast<DWORD>(lParam) & ENDSESSION_CRITICAL) != 0);
                }
                self->sessionEndTold = false;
                return 0;
            default:
                return ::DefWindowProcW(window, message, wParam, lParam);
        }
    }

    void tellSessionEnd(bool critical)
    {
        sessionEndTold = true;
        if (owner->sessionEndHandler_) owner->sessionEndHandler_(critical);
    }

    HWND make(HWND parent, const wchar_t* title)
    {
        const HWND window =
            ::CreateWindowExW(0, kWindowClass, title, WS_OVERLAPPED, 0, 0, 0, 0, parent, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
        if (window) ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return window;
    }

    explicit Windows(Win32Desktop* desktop) : owner(desktop)
    {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Windows::procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        // Registered once per process; every later backend finds it there.
        if (!::RegisterClassExW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            return;
        }
        hotkey = make(HWND_MESSAGE, L"Dwellmark hotkey");
        session = make(nullptr, L"Dwellmark session");
        if (session)
            lockNotices = ::WTSRegisterSessionNotification(session, NOTIFY_FOR_THIS_SESSION);
    }

    ~Windows()
    {
        if (lockNotices) ::WTSUnRegisterSessionNotification(session);
        if (hotkey) ::DestroyWindow(hotkey);
        if (session) ::DestroyWindow(session);
    }

    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;
};

Win32Desktop::Win32Desktop() : windows_(std::make_unique<Windows>(this)) {}

Win32Desktop::~Win32Desktop() = default;

ForegroundSample Win32Desktop::sampleForeground()
{
    return foreground_.sample();
}

LocalTime Win32Desktop::localClock()
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    LocalTime time;
    time.hour = now.wHour;
    time.minute = now.wMinute;
    time.second = now.wSecond;
    return time;
}

LocalTime Win32Desktop::localTime()
{
    LocalTime time = localClock();
    time.longTimeText = locale_.longTimeText(time.hour, time.minute, time.second);
    return time;
}

void Win32Desktop::setStaysOnTop(WindowId window, bool onTop)
{
    if (window == 0) return;
    ::SetWindowPos(hwndOf(window), onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool Win32Desktop::staysOnTop(WindowId window)
{
    if (window == 0) return false;
    return (::GetWindowLongPtrW(hwndOf(window), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

bool Win32Desktop::isAway()
{
    if (idleSeconds_ <= 0) return false;
    win32::PresenceSigns signs;
    signs.locked = windows_->locked;
    signs.foregroundWindow = ::GetForegroundWindow() != nullptr;
    LASTINPUTINFO input{};
    input.cbSize = sizeof input;
    // Unsigned difference: right across the tick count's wrap after 49.7 days.
    if (::GetLastInputInfo(&input)) signs.idleMs = ::GetTickCount() - input.dwTime;
    return win32::AwayFrom(signs, idleSeconds_);
}

WindowId Win32Desktop::findWindowByTitle(const std::u16string& title)
{
    return idOf(::FindWindowW(nullptr, win32::wideOf(title)));
}

bool Win32Desktop::isIconic(WindowId window)
{
    return window != 0 && ::IsIconic(hwndOf(window));
}

void Win32Desktop::restoreWindow(WindowId window)
{
    if (window != 0) ::ShowWindow(hwndOf(window), SW_RESTORE);
}

void Win32Desktop::activateWindow(WindowId window)
{
    if (window == 0) return;
    const HWND hwnd = hwndOf(window);
    ::SetForegroundWindow(hwnd);
    // Gives the focus inside the window's own program where it is ours; elsewhere the
    // system's foreground change does that.
    if (::GetWindowThreadProcessId(hwnd, nullptr) == ::GetCurrentThreadId()) {
        ::SetActiveWindow(hwnd);
    }
}

bool Win32Desktop::registerHotkey(WindowId, int id)
{
    if (!windows_->hotkey) return false;
    // A key that types a character on one of the user's layouts stays theirs.
    const std::u16string typed = altGrProbe_ ? altGrProbe_() : std::u16string();
    keyTypesCharacter_ = !typed.empty();
    if (keyTypesCharacter_) return false;
    // Held down, the key comes once, not as a stream of requests.
    return ::RegisterHotKey(windows_->hotkey, id, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'F') != 0;
}

std::u16string Win32Desktop::sessionNotice() const
{
    if (!keyTypesCharacter_) return {};
    return u"Ctrl+Alt+F is AltGr+F on Windows, which types a character on one of your keyboard "
           u"layouts, so Dwellmark leaves that key alone. For another key, make a shortcut to "
           u"dwellmark.exe --find and give it a \"Shortcut key\" in its Properties.";
}

void Win32Desktop::setAltGrProbe(std::function<std::u16string()> probe)
{
    altGrProbe_ = std::move(probe);
}

void Win32Desktop::unregisterHotkey(WindowId, int id)
{
    if (windows_->hotkey) ::UnregisterHotKey(windows_->hotkey, id);
}

void Win32Desktop::setHotkeyHandler(std::function<void(int id)> handler)
{
    hotkeyHandler_ = std::move(handler);
}

bool Win32Desktop::openUrl(const std::u16string& url)
{
    if (!startsWithIgnoringCase(url, u"http://") && !startsWithIgnoringCase(url, u"https://")) {
        return false;
    }
    const HINSTANCE result =
        ::ShellExecuteW(nullptr, L"open", win32::wideOf(url), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool Win32Desktop::openOwnPage(const std::u16string& path, const std::u16string&)
{
    if (!win32::IsOwnPagePath(path)) return false;
    const DWORD attributes = ::GetFileAttributesW(win32::wideOf(path));
    // A plain file: not a folder, nor a link that could lead anywhere.
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return false;
    }
    const HINSTANCE result =
        ::ShellExecuteW(nullptr, L"open", win32::wideOf(path), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

void Win32Desktop::setSessionEndHandler(std::function<void(bool critical)> handler)
{
    sessionEndHandler_ = std::move(handler);
}

void Win32Desktop::beginShutdownBlock(const std::u16string& reason)
{
    if (windows_->session) ::ShutdownBlockReasonCreate(windows_->session, win32::wideOf(reason));
}

void Win32Desktop::endShutdownBlock()
{
    if (windows_->session) ::ShutdownBlockReasonDestroy(windows_->session);
}

AutostartCommand Win32Desktop::autostartCommand()
{
    DWORD bytes = 0;
    // A text value, as the entry is written; an expandable one would need RRF_NOEXPAND
    // besides, which the system demands with it.
    constexpr DWORD kText = RRF_RT_REG_SZ;
    if (::RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValue, kText, nullptr, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        bytes == 0) {
        return {};
    }
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1);
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValue, kText, nullptr, text.data(),
                       &bytes) != ERROR_SUCCESS) {
        return {};
    }
    // Turned off in Task Manager: nothing starts at login, and the box must say so.
    if (startupTurnedOff()) return {};
    // The size counts the terminating zero.
    const std::size_t units = bytes / sizeof(wchar_t);
    return win32::ParseRunValue(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()),
                                                    units > 0 ? units - 1 : 0));
}

std::u16string Win32Desktop::setAutostartCommand(const AutostartCommand& command)
{
    const std::u16string failed = u"Failed to set data for 'Dwellmark'";
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS) {
        return failed;
    }
    const std::u16string text = win32::RunValueText(command);
    const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
    const LSTATUS status = ::RegSetValueExW(key, kRunValue, 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(text.c_str()), bytes);
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS) return failed;
    // Ticking the box again after Task Manager turned the program off must start it again.
    return clearStartupMark() ? std::u16string() : failed;
}

void Win32Desktop::removeAutostart()
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        ::RegDeleteValueW(key, kRunValue);
        ::RegCloseKey(key);
    }
    (void)clearStartupMark();
}

WindowId Win32Desktop::sessionWindow() const
{
    return idOf(windows_->session);
}

WindowId Win32Desktop::hotkeyWindow() const
{
    return idOf(windows_->hotkey);
}

std::unique_ptr<Desktop> makeWin32Desktop()
{
    return std::make_unique<Win32Desktop>();
}

}  // namespace dwellmark::platform
