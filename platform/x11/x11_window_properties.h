// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/x11/x11_reply.h"

namespace dwellmark::platform::x11 {

using PropertyReply = XcbReply<xcb_get_property_reply_t>;

// One GetProperty request in flight. Sending several before taking any answers them all in a
// single round trip, which is what keeps a foreground sample cheap. A request that is never
// taken is discarded, so its reply does not pile up inside libxcb.
class PendingProperty {
public:
    // Longest value asked for: far beyond any title, and small enough to stay a single reply.
    static constexpr uint32_t kMaxLongs = 1u << 16;

    PendingProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                    xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY);
    PendingProperty(PendingProperty&& other) noexcept;
    PendingProperty& operator=(PendingProperty&&) = delete;
    PendingProperty(const PendingProperty&) = delete;
    PendingProperty& operator=(const PendingProperty&) = delete;
    ~PendingProperty();

    // The reply; empty when the window is gone. A missing property gives a reply whose type is
    // XCB_ATOM_NONE. Call at most once.
    PropertyReply take();

private:
    xcb_connection_t* connection_;
    xcb_get_property_cookie_t cookie_;
    bool pending_ = true;
};

// The 32-bit items of a property of `type` and format 32; empty when the property is missing,
// of another type, or the reply is empty. Valid as long as `reply` lives.
std::span<const uint32_t> items32(const PropertyReply& reply, xcb_atom_t type);

// The first 32-bit item (a window id, a pid, a state), if there is one.
std::optional<uint32_t> firstItem32(const PropertyReply& reply, xcb_atom_t type);

// The bytes of a format-8 property of any type; empty when missing.
std::string_view bytes8(const PropertyReply& reply);

}  // namespace dwellmark::platform::x11
