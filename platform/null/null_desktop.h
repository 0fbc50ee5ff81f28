// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/desktop.h"
#include "platform/system_services.h"

namespace dwellmark::platform {

// What the backend choice knows about the session that a backend cannot tell by itself.
struct SessionFacts {
    // A Wayland session: a failed hotkey is the desktop's rule, never a box.
    bool wayland = false;
    // Said once at start (sessionNotice).
    std::u16string notice;
};

// The backend for sessions we cannot see into (Wayland without a protocol we speak, offscreen):
// no foreground samples, no hotkey, no window control. Clock, locale and URL opening still work.
// The real backends build on it for what is not tied to their windowing system.
class NullDesktop : public Desktop {
public:
    NullDesktop();
    ~NullDesktop() override;
    void setSessionFacts(SessionFacts facts) { facts_ = std::move(facts); }
    std::u16string sessionNotice() const override { return facts_.notice; }
    bool hotkeyFailureExpected() const override { return facts_.wayland; }
    std::u16string staysOnTopUnavailableReason() const override;
    std::u16string idleUnavailableReason() const override;
    bool canSampleForeground() const override { return false; }
    ForegroundSample sampleForeground() override { return {}; }
    LocalTime localTime() override;
    LocalTime localClock() override;
    const Locale& locale() const override { return *locale_; }
    void setStaysOnTop(WindowId, bool) override {}
    bool staysOnTop(WindowId) override { return false; }
    WindowId findWindowByTitle(const std::u16string&) override { return 0; }
    bool isIconic(WindowId) override { return false; }
    void restoreWindow(WindowId) override {}
    void activateWindow(WindowId) override {}
    // On a Wayland session, the system's desktop shortcuts where it has them; elsewhere the null
    // backend has no hotkey.
    bool registerHotkey(WindowId owner, int id) override;
    void unregisterHotkey(WindowId owner, int id) override;
    void setHotkeyHandler(std::function<void(int)> handler) override;
    bool openUrl(const std::u16string& url) override;
    void setSessionEndHandler(std::function<void(bool)> handler) override;
    void beginShutdownBlock(const std::u16string& reason) override;
    void endShutdownBlock() override;
    AutostartCommand autostartCommand() override;
    std::u16string setAutostartCommand(const AutostartCommand& command) override;
    void removeAutostart() override;

protected:
    bool waylandSession() const { return facts_.wayland; }
    std::function<void(bool)> sessionEndHandler_;

private:
    SessionFacts facts_;
    std::function<void(int)> hotkeyHandler_;
    std::unique_ptr<DesktopShortcuts> shortcuts_;
    std::unique_ptr<SystemLocale> locale_;
    // Listens for the session's end while a handler is set.
    std::unique_ptr<SessionEndListener> sessionEnd_;
};

}  // namespace dwellmark::platform
