// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/x11/x11_atoms.h"
#include "platform/x11/x11_connection.h"

namespace dwellmark::platform::x11 {

// What every X11 operation needs: the connection, its root window and the interned atoms.
struct X11Context {
    X11Connection connection;
    X11Atoms atoms;
    // Whether the server answers X-Resource QueryClientIds (version 1.2 or later), the way to
    // a window's process when the window does not name it.
    bool canQueryClientPids = false;

    xcb_connection_t* xcb() const { return connection.xcb; }
    xcb_window_t root() const { return connection.root; }
};

// Interns the atoms and probes the X-Resource extension on `connection`.
X11Context makeX11Context(const X11Connection& connection);

}  // namespace dwellmark::platform::x11
