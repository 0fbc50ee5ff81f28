// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "platform/x11/x11_context.h"
#include "platform/x11/x11_window_properties.h"

namespace dwellmark::platform::x11 {

// The id of the local process that owns a window, asked for as soon as this is made.
// _NET_WM_PID is the window's own word for it; it only names a process of this machine when
// WM_CLIENT_MACHINE is this host (or missing), since a client shown from another machine
// names a pid over there. Without a usable _NET_WM_PID the X server is asked which local
// process holds the connection that created the window (X-Resource QueryClientIds).
class PendingPid {
public:
    PendingPid(const X11Context& context, xcb_window_t window);

    // The pid; nothing when neither way gives one (a remote client, a window that is gone).
    // Call at most once.
    std::optional<uint32_t> take();

private:
    const X11Context* context_;
    xcb_window_t window_;
    PendingProperty netWmPid_;
    PendingProperty clientMachine_;
};

// The pid of the local client that created `resource` (any of its windows), through the
// X-Resource extension; nothing when the server cannot tell or the client is not local.
std::optional<uint32_t> localClientPid(const X11Context& context, xcb_window_t resource);

}  // namespace dwellmark::platform::x11
