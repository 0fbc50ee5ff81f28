// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_idle.h"

#include <xcb/screensaver.h>

#include "platform/x11/x11_reply.h"

namespace dwellmark::platform::x11 {

bool hasIdleCounter(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection, &xcb_screensaver_id);
    return extension && extension->present;
}

std::optional<std::uint32_t> millisecondsSinceInput(xcb_connection_t* connection, xcb_window_t root)
{
    const auto info = takeReply(xcb_screensaver_query_info_reply, connection,
                                xcb_screensaver_query_info(connection, root));
    if (!info) return std::nullopt;
    return info->ms_since_user_input;
}

}  // namespace dwellmark::platform::x11
