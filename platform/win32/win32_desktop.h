// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/desktop.h"
#include "platform/win32/win32_altgr.h"
#include "platform/win32/win32_foreground.h"
#include "platform/win32/win32_locale.h"

namespace dwellmark::platform {

// The Windows backend, through the Win32 API alone. A WindowId is an HWND. Two windows of its
// own carry what the system sends: a message-only window receives the hotkey, a hidden
// top-level window the session-end query (message-only windows get no broadcasts). Both
// belong to the thread that made the backend, whose message loop (the program's event loop)
// must run for presses and queries to arrive.
class Win32Desktop final : public Desktop {
public:
    Win32Desktop();
    ~Win32Desktop() override;

    bool canSampleForeground() const override { return true; }
    // The image path is in the kernel's device form (\Device\HarddiskVolume2\...), as the
    // system's process-image query gives it, not with a drive letter.
    ForegroundSample sampleForeground() override;
    LocalTime localTime() override;
    LocalTime localClock() override;
    const Locale& locale() const override { return locale_; }

    void setStaysOnTop(WindowId window, bool onTop) override;
    bool staysOnTop(WindowId window) override;

    // Idle time from the system's last-input tick (GetLastInputInfo), kept by the system for
    // the whole session, whichever program had the input. A locked session, and a desktop
    // with no window in front (the lock screen, a UAC prompt), are away at once.
    std::u16string idleUnavailableReason() const override { return {}; }
    void armIdle(int seconds) override { idleSeconds_ = seconds; }
    bool isAway() override;

    WindowId findWindowByTitle(const std::u16string& title) override;
    bool isIconic(WindowId window) override;
    void restoreWindow(WindowId window) override;
    void activateWindow(WindowId window) override;

    // The key goes to the backend's own message-only window; `owner` plays no part. Where
    // Ctrl+Alt+F (AltGr+F) types a character on an installed keyboard layout, the key is
    // left alone: registration fails as the rule, and the start-up notice says why.
    bool registerHotkey(WindowId owner, int id) override;
    bool hotkeyFailureExpected() const override { return keyTypesCharacter_; }
    std::u16string sessionNotice() const override;
    // What asks the keyboard layouts what Ctrl+Alt+F types (see win32_altgr.h), for tests.
    void setAltGrProbe(std::function<std::u16string()> probe);
    void unregisterHotkey(WindowId owner, int id) override;
    void setHotkeyHandler(std::function<void(int id)> handler) override;

    // Only http and https addresses are opened: anything else handed to the shell could
    // start a program or open a file.
    bool openUrl(const std::u16string& url) override;
    // Through the shell's association for .html files: the only local files it opens are
    // pages that end in .html at a full path (see win32::IsOwnPagePath).
    bool openOwnPage(const std::u16string& path, const std::u16string& url) override;

    void setSessionEndHandler(std::function<void(bool critical)> handler) override;
    void beginShutdownBlock(const std::u16string& reason) override;
    void endShutdownBlock() override;

    // The value "Dwellmark" under the current user's ...\CurrentVersion\Run key.
    AutostartCommand autostartCommand() override;
    std::u16string setAutostartCommand(const AutostartCommand& command) override;
    void removeAutostart() override;

    // The hidden top-level window that answers the session-end query; 0 when it could not
    // be made.
    WindowId sessionWindow() const;
    // The message-only window that receives the hotkey; 0 when it could not be made.
    WindowId hotkeyWindow() const;

private:
    struct Windows;
    friend struct Windows;

    win32::Win32Locale locale_;
    win32::ForegroundSampler foreground_;
    std::unique_ptr<Windows> windows_;
    std::function<void(int)> hotkeyHandler_;
    std::function<void(bool)> sessionEndHandler_;
    int idleSeconds_ = 0;
    std::function<std::u16string()> altGrProbe_ = [] { return win32::CharacterAtCtrlAltF(); };
    bool keyTypesCharacter_ = false;
};

// The backend for the desktop factory.
std::unique_ptr<Desktop> makeWin32Desktop();

}  // namespace dwellmark::platform
