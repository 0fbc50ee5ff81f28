// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <wayland-client-core.h>

#include <cstdint>

// The client side of the two protocols through which a Wayland compositor tells a client that
// the user has left keyboard and mouse alone: ext-idle-notify-v1 (wayland-protocols staging)
// and KDE's org_kde_kwin_idle, which KWin and older wlroots compositors (sway 1.7) offer.
// Declared by hand as the foreign toplevel protocol is: neither XML is in a Debian 12 build
// dependency we have, and we use four messages of each. Opcodes are positions, so the order
// of every table is fixed.
namespace dwellmark::platform::wayland {

extern const wl_interface extIdleNotifierInterface;
extern const wl_interface extIdleNotificationInterface;
extern const wl_interface kdeIdleInterface;
extern const wl_interface kdeIdleTimeoutInterface;

constexpr const char* kExtIdleNotifierName = "ext_idle_notifier_v1";
constexpr const char* kKdeIdleName = "org_kde_kwin_idle";

// Both notification objects send the same two events, in this order.
struct IdleNotificationListener {
    void (*idled)(void* data, wl_proxy* notification);
    void (*resumed)(void* data, wl_proxy* notification);
};

// A notification after `timeoutMs` without input on `seat`, from either notifier.
wl_proxy* requestIdleNotification(wl_proxy* notifier, wl_proxy* seat, std::uint32_t timeoutMs);
// Destroys a notification made by requestIdleNotification.
void destroyIdleNotification(wl_proxy* notification);
// Destroys a notifier (ext's has a destructor request; KDE's has none).
void destroyIdleNotifier(wl_proxy* notifier);

}  // namespace dwellmark::platform::wayland
