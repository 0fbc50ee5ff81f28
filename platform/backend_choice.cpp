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

    BackendChoice choice;
    if (!offer.requested.empty()) {
        choice.problem = "DWELLMARK_BACKEND=" + offer.requested +
                         " is none of x11, wayland and null; choosing by the session";
    }
    if (offer.wayland) {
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
