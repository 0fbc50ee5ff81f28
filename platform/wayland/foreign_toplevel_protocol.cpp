// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/foreign_toplevel_protocol.h"

#include <wayland-client-protocol.h>

#include <array>

namespace dwellmark::platform::wayland {

namespace {

// Signatures use libwayland's letters: s string, o object, n new object, i int, a array; a
// leading digit is the version that added the message, "?" marks an argument that may be null.
// Each `types` table has one entry per argument: the interface of object arguments, else null.
const std::array<const wl_interface*, 1> kNoTypes{nullptr};
const std::array<const wl_interface*, 1> kNewHandle{&foreignToplevelHandleInterface};
const std::array<const wl_interface*, 1> kSeat{&wl_seat_interface};
const std::array<const wl_interface*, 5> kSurfaceAndBox{&wl_surface_interface, nullptr, nullptr,
                                                        nullptr, nullptr};
const std::array<const wl_interface*, 1> kOutput{&wl_output_interface};
const std::array<const wl_interface*, 1> kParentHandle{&foreignToplevelHandleInterface};

// The wl_message tables want mutable pointers to const interface pointers.
const wl_interface** types(const auto& table)
{
    return const_cast<const wl_interface**>(table.data());
}

const std::array<wl_message, 1> kManagerRequests{{
    {"stop", "", types(kNoTypes)},
}};
const std::array<wl_message, 2> kManagerEvents{{
    {"toplevel", "n", types(kNewHandle)},
    {"finished", "", types(kNoTypes)},
}};

const std::array<wl_message, 10> kHandleRequests{{
    {"set_maximized", "", types(kNoTypes)},
    {"unset_maximized", "", types(kNoTypes)},
    {"set_minimized", "", types(kNoTypes)},
    {"unset_minimized", "", types(kNoTypes)},
    {"activate", "o", types(kSeat)},
    {"close", "", types(kNoTypes)},
    {"set_rectangle", "oiiii", types(kSurfaceAndBox)},
    {"destroy", "", types(kNoTypes)},
    {"set_fullscreen", "2?o", types(kOutput)},
    {"unset_fullscreen", "2", types(kNoTypes)},
}};
const std::array<wl_message, 8> kHandleEvents{{
    {"title", "s", types(kNoTypes)},
    {"app_id", "s", types(kNoTypes)},
    {"output_enter", "o", types(kOutput)},
    {"output_leave", "o", types(kOutput)},
    {"state", "a", types(kNoTypes)},
    {"done", "", types(kNoTypes)},
    {"closed", "", types(kNoTypes)},
    {"parent", "3?o", types(kParentHandle)},
}};

}  // namespace

const wl_interface foreignToplevelManagerInterface = {
    "zwlr_foreign_toplevel_manager_v1",        3,
    static_cast<int>(kManagerRequests.size()), kManagerRequests.data(),
    static_cast<int>(kManagerEvents.size()),   kManagerEvents.data(),
};

const wl_interface foreignToplevelHandleInterface = {
    "zwlr_foreign_toplevel_handle_v1",        3,
    static_cast<int>(kHandleRequests.size()), kHandleRequests.data(),
    static_cast<int>(kHandleEvents.size()),   kHandleEvents.data(),
};

void sendHandleRequest(wl_proxy* handle, HandleRequest request)
{
    const std::uint32_t flags = request == HandleRequest::Destroy ? WL_MARSHAL_FLAG_DESTROY : 0;
    wl_proxy_marshal_flags(handle, static_cast<std::uint32_t>(request), nullptr,
                           wl_proxy_get_version(handle), flags);
}

void sendActivate(wl_proxy* handle, wl_proxy* seat)
{
    wl_proxy_marshal_flags(handle, static_cast<std::uint32_t>(HandleRequest::Activate), nullptr,
                           wl_proxy_get_version(handle), 0, seat);
}

void sendManagerStop(wl_proxy* manager)
{
    wl_proxy_marshal_flags(manager, 0, nullptr, wl_proxy_get_version(manager), 0);
}

}  // namespace dwellmark::platform::wayland
