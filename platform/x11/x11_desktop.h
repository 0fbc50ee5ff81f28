// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "platform/null/null_desktop.h"
#include "platform/x11/x11_context.h"

namespace dwellmark::platform {

class ScreenLockWatch;

namespace x11 {
class X11Hotkey;
class ForegroundWatch;
}  // namespace x11

// The X11 backend over Qt's own xcb connection (EWMH, ICCCM, X-Resource) and /proc.
// Clock, locale, URL opening, autostart and session end are the null backend's, which are
// not tied to X11. Destroy it before the QGuiApplication, whose connection it uses to the end.
class X11Desktop : public NullDesktop {
public:
    // nullptr when Qt does not run on an X11 connection.
    static std::unique_ptr<X11Desktop> create();
    ~X11Desktop() override;

    bool canSampleForeground() const override { return true; }
    ForegroundSample sampleForeground() override;

    void setStaysOnTop(WindowId window, bool onTop) override;
    bool staysOnTop(WindowId window) override;
    std::u16string staysOnTopUnavailableReason() const override { return {}; }

    // MIT-SCREEN-SAVER's counter of the time since the last input, asked at each isAway().
    std::u16string idleUnavailableReason() const override;
    void armIdle(int seconds) override;
    bool isAway() override;

    WindowId findWindowByTitle(const std::u16string& title) override;
    bool isIconic(WindowId window) override;
    void restoreWindow(WindowId window) override;
    void activateWindow(WindowId window) override;

    // The grab is on the root window for the whole display; `owner` plays no part on X11. On a
    // Wayland session the desktop portal's shortcuts are tried first.
    bool registerHotkey(WindowId owner, int id) override;
    void unregisterHotkey(WindowId owner, int id) override;
    void setHotkeyHandler(std::function<void(int id)> handler) override;

private:
    explicit X11Desktop(const x11::X11Context& context);

    x11::X11Context context_;
    std::unique_ptr<x11::X11Hotkey> hotkey_;
    // Null when a connection of its own could not be opened; samples then ask on Qt's.
    std::unique_ptr<x11::ForegroundWatch> foreground_;
    bool idleCounter_ = false;
    int idleSeconds_ = 0;  // armed threshold, 0 when not watching
    // Made when watching starts, so that with the option off no bus is asked anything.
    std::unique_ptr<ScreenLockWatch> lock_;
};

}  // namespace dwellmark::platform
