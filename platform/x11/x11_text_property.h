// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/x11/x11_atoms.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_window_properties.h"

namespace dwellmark::platform::x11 {

// The text of a title property (_NET_WM_NAME or WM_NAME) in the encoding its type declares:
// UTF8_STRING as UTF-8, STRING as Latin-1, COMPOUND_TEXT (xterm's choice for a title outside
// Latin-1) and any other encoding through Xlib. The text ends at the first NUL, as a C string
// title would. Empty when the property is missing or cannot be decoded.
std::u16string decodeTextProperty(const PropertyReply& reply, const X11Atoms& atoms,
                                  _XDisplay* display);

}  // namespace dwellmark::platform::x11
