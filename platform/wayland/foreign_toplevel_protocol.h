// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <wayland-client-core.h>

#include <cstdint>

// The client side of wlroots' foreign toplevel management protocol (version 3), declared by
// hand: no Debian package ships its XML, and we use only a handful of its messages. Opcodes are
// the messages' positions in the protocol, so the order of every table here is fixed.
namespace dwellmark::platform::wayland {

extern const wl_interface foreignToplevelManagerInterface;
extern const wl_interface foreignToplevelHandleInterface;

// The protocol version these declarations cover.
constexpr std::uint32_t kForeignToplevelVersion = 3;
// The name under which compositors announce the manager in the registry.
constexpr const char* kForeignToplevelManagerName = "zwlr_foreign_toplevel_manager_v1";

// Values of the handle's `state` array.
enum class ToplevelState : std::uint32_t {
    Maximized = 0,
    Minimized = 1,
    Activated = 2,
    Fullscreen = 3,
};

// Requests of a toplevel handle, by opcode.
enum class HandleRequest : std::uint32_t {
    SetMaximized = 0,
    UnsetMaximized = 1,
    SetMinimized = 2,
    UnsetMinimized = 3,
    Activate = 4,
    Close = 5,
    SetRectangle = 6,
    Destroy = 7,
    SetFullscreen = 8,
    UnsetFullscreen = 9,
};

// Events of the manager and of a handle, in opcode order; libwayland calls the member at the
// event's opcode, so neither struct may be reordered.
struct ManagerListener {
    void (*toplevel)(void* data, wl_proxy* manager, wl_proxy* handle);
    void (*finished)(void* data, wl_proxy* manager);
};

struct HandleListener {
    void (*title)(void* data, wl_proxy* handle, const char* title);
    void (*appId)(void* data, wl_proxy* handle, const char* appId);
    void (*outputEnter)(void* data, wl_proxy* handle, wl_proxy* output);
    void (*outputLeave)(void* data, wl_proxy* handle, wl_proxy* output);
    void (*state)(void* data, wl_proxy* handle, wl_array* states);
    void (*done)(void* data, wl_proxy* handle);
    void (*closed)(void* data, wl_proxy* handle);
    void (*parent)(void* data, wl_proxy* handle, wl_proxy* parent);
};

// Sends a request without arguments to `handle`; Destroy also frees the proxy.
void sendHandleRequest(wl_proxy* handle, HandleRequest request);
// Asks the compositor to activate `handle` for `seat` (focus and raise).
void sendActivate(wl_proxy* handle, wl_proxy* seat);
// Tells the compositor we want no more toplevel events; it answers with `finished`.
void sendManagerStop(wl_proxy* manager);

}  // namespace dwellmark::platform::wayland
