// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/null/null_desktop.h"

namespace dwellmark::platform {

namespace gnome {

// The focused window as our GNOME Shell extension last announced it.
struct ShellFocus {
    std::u16string title;
    std::string wmClass;
    std::uint32_t pid = 0;
    // Counts the announcements, so that what is derived from one can be kept until the next.
    std::uint64_t serial = 0;
};

// A window as the extension lists it.
struct ShellWindow {
    std::uint64_t id = 0;  // Mutter's id of the window, never 0
    std::u16string title;
    std::uint32_t pid = 0;
    bool minimized = false;
    bool above = false;
};

// Takes the extension's FocusChanged signals as they come.
class ShellFocusListener : public QObject {
    Q_OBJECT

public:
    ShellFocus focus;

public slots:
    void focusChanged(const QString& title, const QString& wmClass, uint pid);
};

class ShellRegistration;
class MutterIdle;

}  // namespace gnome

// The backend for GNOME Shell on Wayland (GNOME 43 and later): GNOME gives programs no windows,
// so Dwellmark's own Shell extension (platform/gnome/extension/) serves them on the session bus
// under the shell's name, to this program alone once it has registered (again after a restart of
// the shell). The focused window is announced at every change and kept here, so a sample asks
// nothing; find, the minimized and keep-above states, activation and keep-above are
// calls to the extension.
class GnomeShellDesktop : public NullDesktop {
public:
    // The extension's id, as `gnome-extensions enable` wants it.
    static const char* extensionUuid();
    // nullptr when GNOME Shell is not on the session bus or our extension does not answer this
    // program (then `problem` says why, when the extension said it).
    static std::unique_ptr<GnomeShellDesktop> create(QString* problem = nullptr);
    ~GnomeShellDesktop() override;

    bool canSampleForeground() const override { return true; }
    ForegroundSample sampleForeground() override;

    void setStaysOnTop(WindowId window, bool onTop) override;
    bool staysOnTop(WindowId window) override;
    std::u16string staysOnTopUnavailableReason() const override { return {}; }

    // Mutter's idle monitor and the screen lock.
    std::u16string idleUnavailableReason() const override;
    void armIdle(int seconds) override;
    bool isAway() override;

    WindowId findWindowByTitle(const std::u16string& title) override;
    bool isIconic(WindowId window) override;
    void restoreWindow(WindowId window) override;
    void activateWindow(WindowId window) override;

    // What the extension announced last; for benchmarks and tests.
    gnome::ShellFocusListener& listener() { return *listener_; }

private:
    GnomeShellDesktop();
    // Asks the extension for the focused window; false when it does not answer.
    bool askFocus();
    std::vector<gnome::ShellWindow> windows() const;
    // `window` as the extension lists it; a window id not handed out by findWindowByTitle is one
    // of the program's own (Qt's ids mean nothing to the shell), found by the process.
    std::optional<gnome::ShellWindow> windowOf(WindowId window) const;

    std::unique_ptr<gnome::ShellFocusListener> listener_;
    std::unique_ptr<gnome::ShellRegistration> registration_;
    std::set<WindowId> handedOut_;
    std::uint64_t imagePathSerial_ = 0;
    std::u16string imagePath_;
    // Made when first asked, never during the registration with the extension.
    mutable std::unique_ptr<gnome::MutterIdle> idle_;
    gnome::MutterIdle& idle() const;
};

}  // namespace dwellmark::platform
