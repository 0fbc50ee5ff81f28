// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/res.h>

#include <optional>

#include "platform/x11/x11_context.h"
#include "platform/x11/x11_window_properties.h"

namespace dwellmark::platform::x11 {

// The id of the local process that owns a window, asked for as soon as this is made.
// The X server knows which local process holds the connection that created the window
// (X-Resource QueryClientIds) and that answer cannot be forged, so it comes first: any window
// can set _NET_WM_PID to another program's pid and charge its time there. _NET_WM_PID is only
// the fallback where the server cannot tell (no X-Resource, a client over the network), and
// then only when WM_CLIENT_MACHINE is this host (or missing), since a client shown from
// another machine names a pid over there.
class PendingPid {
public:
    PendingPid(const X11Context& context, xcb_window_t window);
    PendingPid(const PendingPid&) = delete;
    PendingPid& operator=(const PendingPid&) = delete;
    ~PendingPid();

    // The pid; nothing when neither way gives one (a remote client, a window that is gone).
    // Call at most once.
    std::optional<uint32_t> take();

private:
    const X11Context* context_;
    PendingProperty netWmPid_;
    PendingProperty clientMachine_;
    std::optional<xcb_res_query_client_ids_cookie_t> clientIds_;
};

// The pid of the local client that created `resource` (any of its windows), through the
// X-Resource extension; nothing when the server cannot tell or the client is not local.
std::optional<uint32_t> localClientPid(const X11Context& context, xcb_window_t resource);

}  // namespace dwellmark::platform::x11
