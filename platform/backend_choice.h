// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

namespace dwellmark::platform {

enum class BackendKind { X11, Wayland, Null };

// What the session offers, as far as the choice needs to know.
struct SessionOffer {
    // The value of DWELLMARK_BACKEND: "x11", "wayland", "null", or empty for the automatic choice.
    std::string requested;
    // The session is a Wayland one (WAYLAND_DISPLAY or XDG_SESSION_TYPE say so).
    bool wayland = false;
    // An X server is there (DISPLAY set): the session's own, or XWayland inside a Wayland one.
    bool x11Display = false;
    // Asked only when the answer matters: whether the compositor offers wlroots' foreign
    // toplevel protocol (connecting to it).
    std::function<bool()> hasWlrToplevels;
};

struct BackendChoice {
    BackendKind kind = BackendKind::Null;
    // The X11 backend on a Wayland session: Qt must run on XWayland for it, and only X11
    // windows can be seen.
    bool x11InsideWayland = false;
    // A request the choice could not follow, to say on the error output; empty otherwise.
    std::string problem;
};

// The backend for the session: on Wayland the wlroots protocol first (KDE's and GNOME's ways
// will come before XWayland), then the X11 backend through XWayland, then none; elsewhere X11
// when there is a display. DWELLMARK_BACKEND overrides the automatic choice.
BackendChoice chooseBackend(const SessionOffer& offer);

}  // namespace dwellmark::platform
