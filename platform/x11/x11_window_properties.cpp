// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_window_properties.h"

namespace dwellmark::platform::x11 {

PendingProperty::PendingProperty(xcb_connection_t* connection, xcb_window_t window,
                                 xcb_atom_t property, xcb_atom_t type)
    : connection_(connection),
      cookie_(xcb_get_property(connection, 0, window, property, type, 0, kMaxLongs))
{
}

PendingProperty::PendingProperty(PendingProperty&& other) noexcept
    : connection_(other.connection_), cookie_(other.cookie_), pending_(other.pending_)
{
    other.pending_ = false;
}

PendingProperty::~PendingProperty()
{
    if (pending_) xcb_discard_reply(connection_, cookie_.sequence);
}

PropertyReply PendingProperty::take()
{
    if (!pending_) return {};
    pending_ = false;
    return takeReply(xcb_get_property_reply, connection_, cookie_);
}

std::span<const uint32_t> items32(const PropertyReply& reply, xcb_atom_t type)
{
    if (!reply || reply->type != type || reply->format != 32) return {};
    const auto* items = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {items, reply->value_len};
}

std::optional<uint32_t> firstItem32(const PropertyReply& reply, xcb_atom_t type)
{
    const std::span<const uint32_t> items = items32(reply, type);
    if (items.empty()) return std::nullopt;
    return items.front();
}

std::string_view bytes8(const PropertyReply& reply)
{
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8) return {};
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return {bytes, static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

}  // namespace dwellmark::platform::x11
