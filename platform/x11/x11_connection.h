// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

#include <optional>

// Xlib's display type, named without including Xlib.h: its macros (None, Bool, KeyPress, ...)
// clash with Qt and the rest of the program.
struct _XDisplay;

namespace dwellmark::platform::x11 {

// The X connection Qt's xcb platform already has open. Sharing it costs no second connection,
// and xcb is safe to use beside Qt's own event reader thread.
struct X11Connection {
    xcb_connection_t* xcb = nullptr;
    // Qt's Xlib display on the same connection; null when Qt was built without Xlib.
    _XDisplay* display = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
};

// Qt's connection, or nothing when there is no QGuiApplication running on xcb.
std::optional<X11Connection> qtX11Connection();

// The name of the display `connection` is open on, for another connection to the same one;
// null (meaning $DISPLAY) when Qt has no Xlib display to say it.
const char* displayNameOf(const X11Connection& connection);

}  // namespace dwellmark::platform::x11
