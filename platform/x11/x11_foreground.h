// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop.h"
#include "platform/x11/x11_context.h"

namespace dwellmark::platform::x11 {

// The window the window manager names active (_NET_ACTIVE_WINDOW, always a client window, never
// a frame) with its title and its process's program path. Two round trips: the active window,
// then its title and owner together. No active window (or a window manager that does not say
// which): both fields empty. A process that cannot be looked at: the title and an empty path.
ForegroundSample sampleForeground(const X11Context& context);

}  // namespace dwellmark::platform::x11
