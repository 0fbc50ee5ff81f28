// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_context.h"

#include <xcb/res.h>

#include "platform/x11/x11_reply.h"

namespace dwellmark::platform::x11 {

namespace {

bool serverAnswersClientIds(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_res_id);
    if (extension == nullptr || extension->present == 0) return false;
    auto version =
        takeReply(xcb_res_query_version_reply, connection, xcb_res_query_version(connection, 1, 2));
    if (!version) return false;
    return version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2);
}

}  // namespace

X11Context makeX11Context(const X11Connection& connection)
{
    X11Context context;
    context.connection = connection;
    context.atoms = X11Atoms::intern(connection.xcb);
    context.canQueryClientPids = serverAnswersClientIds(connection.xcb);
    return context;
}

}  // namespace dwellmark::platform::x11
