// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/null/null_desktop.h"
#include "platform/wayland/hyprland_ipc.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/wayland_away.h"

class QSocketNotifier;

namespace dwellmark::platform {

namespace wayland {
class ToplevelList;
struct Toplevel;
}  // namespace wayland

// The backend for wlroots compositors (sway, Hyprland, labwc, Wayfire, river): windows, their
// titles and the foreground come from the foreign toplevel protocol over a connection of our
// own, so that it works whatever platform Qt runs on; the owning process from sway's or
// Hyprland's IPC; the program path from /proc, else from the application's desktop entry. No
// wlroots protocol lets a program keep a window on top.
class WaylandDesktop : public NullDesktop {
public:
    // nullptr when the compositor does not offer the protocol (or there is none).
    static std::unique_ptr<WaylandDesktop> create();
    // Takes over a connection made earlier (while choosing the backend).
    explicit WaylandDesktop(std::unique_ptr<wayland::ToplevelList> toplevels);
    ~WaylandDesktop() override;

    bool canSampleForeground() const override { return true; }
    // The activated toplevel as the last events left it; only a window not seen in front
    // before costs a question to the compositor about its process.
    ForegroundSample sampleForeground() override;

    void setStaysOnTop(WindowId, bool) override {}
    bool staysOnTop(WindowId) override { return false; }
    std::u16string staysOnTopUnavailableReason() const override;

    // The compositor's idle notifications and the screen lock.
    std::u16string idleUnavailableReason() const override;
    void armIdle(int seconds) override;
    bool isAway() override;

    WindowId findWindowByTitle(const std::u16string& title) override;
    bool isIconic(WindowId window) override;
    void restoreWindow(WindowId window) override;
    // Besides the desktop's windows, `window` may be one of our own by its Qt id: it is brought
    // forward through the toplevel that shows it.
    void activateWindow(WindowId window) override;

private:
    // What we know of the program behind one toplevel.
    struct Program {
        std::u16string path;
        bool fromProcess = false;             // path read from the process, final
        std::uint64_t askedAtActivation = 0;  // the activation at which the compositor was asked
    };

    std::u16string imagePathOf(const wayland::Toplevel& toplevel);
    std::u16string programOfAppIdCached(const std::string& appId);
    // The toplevel of `window`: one of the desktop's, else the one showing our own window with
    // that Qt id; 0 when there is none.
    std::uint64_t toplevelOf(WindowId window);

    std::unique_ptr<wayland::ToplevelList> toplevels_;
    std::unique_ptr<QSocketNotifier> events_;
    std::optional<wayland::SwayIpc> sway_;
    std::optional<wayland::HyprlandIpc> hyprland_;
    std::map<std::uint64_t, Program> programs_;            // by toplevel id
    std::map<std::string, std::u16string> appIdPrograms_;  // desktop entry lookups
    wayland::WaylandAway away_;
};

}  // namespace dwellmark::platform
