// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "platform/x11/x11_context.h"

namespace dwellmark::platform::x11 {

// EWMH source indication in requests to the window manager. A request marked as coming from a
// pager stands for a direct user action, so the window manager carries it out; one marked as
// coming from an application may be refused by focus-stealing prevention.
enum class RequestSource : uint32_t { Application = 1, Pager = 2 };

// Sends an EWMH client message about `window` to the root window, where the window manager
// listens, and flushes it (Qt only flushes its own requests).
void sendToWindowManager(const X11Context& context, xcb_window_t window, xcb_atom_t messageType,
                         const std::array<uint32_t, 5>& data);

}  // namespace dwellmark::platform::x11
