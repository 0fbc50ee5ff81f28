// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace dwellmark::platform {

// Finds the user's session bus before anything asks for it. Where DBUS_SESSION_BUS_ADDRESS is
// unset, the D-Bus library would start a bus of its own (dbus-launch and a dbus-daemon) that
// outlives the program; instead the bus at $XDG_RUNTIME_DIR/bus is named when there is one,
// and otherwise an address that no one can listen on, so that every connection fails at once.
// Call before the first D-Bus connection, and before any other thread runs (it sets the
// environment). True when there is a session bus to talk to.
bool settleSessionBusAddress();

}  // namespace dwellmark::platform
