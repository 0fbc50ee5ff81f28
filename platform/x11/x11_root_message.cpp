// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_root_message.h"

namespace dwellmark::platform::x11 {

void sendToWindowManager(const X11Context& context, xcb_window_t window, xcb_atom_t messageType,
                         const std::array<uint32_t, 5>& data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = messageType;
    for (std::size_t i = 0; i < data.size(); ++i) message.data.data32[i] = data[i];
    // The masks EWMH prescribes: the window manager selects them on the root window.
    xcb_send_event(context.xcb(), 0, context.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(context.xcb());
}

}  // namespace dwellmark::platform::x11
