// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace dwellmark::platform::wayland {

// A window as a compositor's IPC names it: what the foreign toplevel list knows it by too.
struct WindowName {
    std::string title;  // UTF-8
    // The Wayland app id; for an X11 window its class, as the toplevel list reports it.
    std::string appId;

    bool operator==(const WindowName&) const = default;
};

}  // namespace dwellmark::platform::wayland
