// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

namespace dwellmark::platform::x11 {

// Whether the display's server counts the time since the last keyboard or mouse input
// (the MIT-SCREEN-SAVER extension).
bool hasIdleCounter(xcb_connection_t* connection);

// Milliseconds since the last keyboard or mouse input on the display of `root`; nullopt when
// the server does not answer.
std::optional<std::uint32_t> millisecondsSinceInput(xcb_connection_t* connection,
                                                    xcb_window_t root);

}  // namespace dwellmark::platform::x11
