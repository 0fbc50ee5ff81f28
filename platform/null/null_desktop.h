// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "platform/desktop.h"
#include "platform/icu_locale.h"

namespace dwellmark::platform {

class SessionEndSources;

// The backend for sessions we cannot see into (Wayland, offscreen): no foreground samples,
// no hotkey, no window control. Clock, locale and URL opening still work.
class NullDesktop : public Desktop {
public:
    NullDesktop();
    ~NullDesktop() override;
    bool canSampleForeground() const override { return false; }
    ForegroundSample sampleForeground() override { return {}; }
    LocalTime localTime() override;
    LocalTime localClock() override;
    const Locale& locale() const override { return locale_; }
    void setStaysOnTop(WindowId, bool) override {}
    bool staysOnTop(WindowId) override { return false; }
    WindowId findWindowByTitle(const std::u16string&) override { return 0; }
    bool isIconic(WindowId) override { return false; }
    void restoreWindow(WindowId) override {}
    void activateWindow(WindowId) override {}
    bool registerHotkey(WindowId, int) override { return false; }
    void unregisterHotkey(WindowId, int) override {}
    void setHotkeyHandler(std::function<void(int)>) override {}
    bool openUrl(const std::u16string& url) override;
    void setSessionEndHandler(std::function<void(bool)> handler) override;
    void beginShutdownBlock(const std::u16string& reason) override;
    void endShutdownBlock() override;
    std::u16string autostartProgram() override;
    std::u16string setAutostartProgram(const std::u16string& programPath) override;
    void removeAutostart() override;

protected:
    std::function<void(bool)> sessionEndHandler_;

private:
    IcuLocale locale_;
    // Listens for the session's end while a handler is set (session_end.h).
    std::unique_ptr<SessionEndSources> sessionEnd_;
};

}  // namespace dwellmark::platform
