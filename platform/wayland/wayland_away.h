// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

namespace dwellmark::platform {

class ScreenLockWatch;

namespace wayland {

class IdleWatch;

// Time away from the keyboard on a Wayland compositor: its idle notifications, and the screen
// lock from logind or the desktop's screen saver. Shared by the backends of compositors that
// offer an idle protocol (wlroots, KWin).
class WaylandAway {
public:
    WaylandAway();
    ~WaylandAway();
    WaylandAway(const WaylandAway&) = delete;
    WaylandAway& operator=(const WaylandAway&) = delete;

    std::u16string unavailableReason() const;
    void arm(int seconds);
    bool isAway();

private:
    // Connects on first use, not with the backend: a compositor that runs on this very thread
    // (a test's) would never answer the connection's round trip.
    IdleWatch* idle() const;

    mutable std::unique_ptr<IdleWatch> idle_;
    mutable bool connected_ = false;
    std::unique_ptr<ScreenLockWatch> lock_;
    int armed_ = 0;
};

}  // namespace wayland
}  // namespace dwellmark::platform
