// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

namespace dwellmark::platform {

enum class BackendKind { X11, Wayland, KWin, GnomeShell, Null };

// GNOME Shell on the session bus, and our extension in it.
enum class GnomeShellOffer {
    Absent,               // no GNOME Shell
    WithoutExtension,     // our extension is not installed
    ExtensionNotEnabled,  // installed, but not enabled (or not yet loaded: log in again)
    Ready,                // our extension answers
};

// What the session offers, as far as the choice needs to know.
struct SessionOffer {
    // The value of DWELLMARK_BACKEND: "x11", "wayland", "kwin", "gnome", "null", or empty for the
    // automatic choice.
    std::string requested;
    // The session is a Wayland one (WAYLAND_DISPLAY or XDG_SESSION_TYPE say so).
    bool wayland = false;
    // An X server is there (DISPLAY set): the session's own, or XWayland inside a Wayland one.
    bool x11Display = false;
    // Asked only when the answer matters: whether the compositor offers wlroots' foreign
    // toplevel protocol (connecting to it).
    std::function<bool()> hasWlrToplevels;
    // Asked only on a Wayland session (or when asked for): whether KWin (org.kde.KWin) is on the
    // session bus.
    std::function<bool()> hasKWin;
    // Asked only on a Wayland session (or when asked for): GNOME Shell and our extension.
    std::function<GnomeShellOffer()> gnomeShell;
};

struct BackendChoice {
    BackendKind kind = BackendKind::Null;
    // The X11 backend on a Wayland session: Qt must run on XWayland for it, and only X11
    // windows can be seen.
    bool x11InsideWayland = false;
    // A request the choice could not follow, to say on the error output; empty otherwise.
    std::string problem;
    // GNOME Shell runs with our extension installed but not enabled: the user is told how.
    bool gnomeExtensionNotEnabled = false;
};

// The backend for the session: on Wayland KWin's scripts where KWin runs, GNOME Shell's
// extension where GNOME Shell runs with it, else the wlroots protocol, then the X11 backend through
// XWayland, then none; elsewhere X11 when there is a display (KWin on X11 included: the X11 backend
// sees everything there). DWELLMARK_BACKEND overrides the automatic choice.
BackendChoice chooseBackend(const SessionOffer& offer);

}  // namespace dwellmark::platform
