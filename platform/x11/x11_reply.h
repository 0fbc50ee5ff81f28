// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace dwellmark::platform::x11 {

struct FreeWithStdFree {
    void operator()(void* memory) const noexcept { std::free(memory); }
};

// libxcb hands out replies allocated with malloc; owning them here frees them on every path.
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, FreeWithStdFree>;

// Waits for the reply to `cookie`. An X error (typically a window that vanished between two
// requests) gives an empty reply. The error is taken and freed here: left to the event queue it
// would reach Qt, which prints a warning for every one.
template <typename Reply, typename Cookie>
XcbReply<Reply> takeReply(Reply* (*replyFunction)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                          xcb_connection_t* connection, Cookie cookie)
{
    xcb_generic_error_t* error = nullptr;
    XcbReply<Reply> reply(replyFunction(connection, cookie, &error));
    std::free(error);
    return reply;
}

}  // namespace dwellmark::platform::x11
