// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/x11/x11_context.h"

namespace dwellmark::platform::x11 {

// The first window of the window manager's client list (_NET_CLIENT_LIST: every managed
// top-level window, shown or minimized) whose title, decoded as for a foreground sample,
// equals `title` exactly; XCB_WINDOW_NONE when none does.
xcb_window_t findClientWindowByTitle(const X11Context& context, const std::u16string& title);

// Brings a minimized window back: maps it, which ICCCM defines as the way from Iconic to
// Normal, and asks the window manager to activate it, as restoring does on other desktops.
void restoreClientWindow(const X11Context& context, xcb_window_t window);

// Asks the window manager to raise `window` and give it the focus (_NET_ACTIVE_WINDOW). The
// request says it comes from a pager, i.e. stands for the user's own choice: sent as an
// application's request it would meet focus-stealing prevention, and the window the user
// asked for would only flash in the taskbar.
void activateClientWindow(const X11Context& context, xcb_window_t window);

}  // namespace dwellmark::platform::x11
