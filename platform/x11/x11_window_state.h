// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/x11/x11_context.h"

namespace dwellmark::platform::x11 {

// Whether `window`'s _NET_WM_STATE holds `state` (e.g. _NET_WM_STATE_ABOVE).
bool hasNetWmState(const X11Context& context, xcb_window_t window, xcb_atom_t state);

// Adds or removes `state` the EWMH way. A managed window gets a _NET_WM_STATE request to the
// window manager, which alone may change its state. A withdrawn window (never shown, or
// hidden: the window manager drops the property then) gets the property written directly, which
// the window manager reads when the window is mapped again; the request is sent as well, in
// case the window manager takes the window over in between.
void changeNetWmState(const X11Context& context, xcb_window_t window, xcb_atom_t state, bool on);

// Minimized: the ICCCM WM_STATE is Iconic, or _NET_WM_STATE holds _NET_WM_STATE_HIDDEN.
bool isIconicWindow(const X11Context& context, xcb_window_t window);

}  // namespace dwellmark::platform::x11
