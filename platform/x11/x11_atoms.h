// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

namespace dwellmark::platform::x11 {

// The atoms Dwellmark reads and sends, interned once when the backend starts.
struct X11Atoms {
    xcb_atom_t netActiveWindow = XCB_ATOM_NONE;
    xcb_atom_t netClientList = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t netWmPid = XCB_ATOM_NONE;
    xcb_atom_t netWmState = XCB_ATOM_NONE;
    xcb_atom_t netWmStateAbove = XCB_ATOM_NONE;
    xcb_atom_t netWmStateHidden = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t compoundText = XCB_ATOM_NONE;

    // Interns every atom in one round trip. An atom the server refused stays XCB_ATOM_NONE,
    // which no property ever carries, so lookups through it simply find nothing.
    static X11Atoms intern(xcb_connection_t* connection);
};

}  // namespace dwellmark::platform::x11
