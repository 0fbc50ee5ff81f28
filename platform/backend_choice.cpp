// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backend_choice.h"

namespace dwellmark::platform {

namespace {

BackendChoice x11Backend(const SessionOffer& offer)
{
    if (!offer.x11Display) return {BackendKind::Null, false, {}};
    return {BackendKind::X11, offer.wayland, {}};
}

}  // namespace

BackendChoice chooseBackend(const SessionOffer& offer)
{
    if (offer.requested == "null") return {BackendKind::Null, false, {}};
    if (offer.requested == "x11") {
        BackendChoice choice = x11Backend(offer);
        if (choice.kind == BackendKind::Null) {
            choice.problem = "DWELLMARK_BACKEND=x11: no X display (DISPLAY is not set)";
        }
        return choice;
    }
    if (offer.requested == "wayland") {
        if (offer.hasWlrToplevels && offer.hasWlrToplevels())
            return {BackendKind::Wayland, false, {}};
        return {BackendKind::Null, false,
                "DWELLMARK_BACKEND=wayland: no Wayland compositor with the wlroots foreign "
                "toplevel protocol"};
    }

    if (offer.requested == "kwin") {
        if (offer.hasKWin && offer.hasKWin()) return {BackendKind::KWin, false, {}};
        return {BackendKind::Null, false, "DWELLMARK_BACKEND=kwin: KWin is not on the session bus"};
    }

    const auto gnomeShell = [&offer] {
        return offer.gnomeShell ? offer.gnomeShell() : GnomeShellOffer::Absent;
    };
    if (offer.requested == "gnome") {
        const GnomeShellOffer shell = gnomeShell();
        if (shell == GnomeShellOffer::Ready) return {BackendKind::GnomeShell, false, {}};
        BackendChoice choice{BackendKind::Null, false,
                             shell == GnomeShellOffer::Absent
                                 ? "DWELLMARK_BACKEND=gnome: GNOME Shell is not on the session bus"
                                 : "DWELLMARK_BACKEND=gnome: Dwellmark's GNOME Shell extension "
                                   "does not answer"};
        choice.gnomeExtensionNotEnabled = shell == GnomeShellOffer::ExtensionNotEnabled;
        return choice;
    }

    BackendChoice choice;
    if (!offer.requested.empty()) {
        choice.problem = "DWELLMARK_BACKEND=" + offer.requested +
                         " is none of x11, wayland, kwin, gnome and null; choosing by the session";
    }
    if (offer.wayland) {
        if (offer.hasKWin && offer.hasKWin()) {
            choice.kind = BackendKind::KWin;
            return choice;
        }
        const GnomeShellOffer shell = gnomeShell();
        if (shell == GnomeShellOffer::Ready) {
            choice.kind = BackendKind::GnomeShell;
            return choice;
        }
        choice.gnomeExtensionNotEnabled = shell == GnomeShellOffer::ExtensionNotEnabled;
        if (offer.hasWlrToplevels && offer.hasWlrToplevels()) {
            choice.kind = BackendKind::Wayland;
            return choice;
        }
    }
    const BackendChoice x11 = x11Backend(offer);
    choice.kind = x11.kind;
    choice.x11InsideWayland = x11.x11InsideWayland;
    return choice;
}

}  // namespace dwellmark::platform
