// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/idle_protocol.h"

#include <wayland-client-protocol.h>

#include <array>
#include <cstring>

namespace dwellmark::platform::wayland {

namespace {

// Signatures and type tables as in foreign_toplevel_protocol.cpp.
const std::array<const wl_interface*, 1> kNoTypes{nullptr};
const std::array<const wl_interface*, 3> kExtGetNotification{&extIdleNotificationInterface, nullptr,
                                                             &wl_seat_interface};
const std::array<const wl_interface*, 3> kKdeGetTimeout{&kdeIdleTimeoutInterface,
                                                        &wl_seat_interface, nullptr};

const wl_interface** types(const auto& table)
{
    return const_cast<const wl_interface**>(table.data());
}

const std::array<wl_message, 2> kExtNotifierRequests{{
    {"destroy", "", types(kNoTypes)},
    {"get_idle_notification", "nuo", types(kExtGetNotification)},
}};
const std::array<wl_message, 1> kExtNotificationRequests{{
    {"destroy", "", types(kNoTypes)},
}};
const std::array<wl_message, 2> kNotificationEvents{{
    {"idled", "", types(kNoTypes)},
    {"resumed", "", types(kNoTypes)},
}};
const std::array<wl_message, 1> kKdeIdleRequests{{
    {"get_idle_timeout", "nou", types(kKdeGetTimeout)},
}};
const std::array<wl_message, 2> kKdeTimeoutRequests{{
    {"release", "", types(kNoTypes)},
    {"simulate_user_activity", "", types(kNoTypes)},
}};
const std::array<wl_message, 2> kKdeTimeoutEvents{{
    {"idle", "", types(kNoTypes)},
    {"resumed", "", types(kNoTypes)},
}};

bool isExt(wl_proxy* proxy)
{
    return std::strcmp(wl_proxy_get_class(proxy), kExtIdleNotifierName) == 0 ||
           std::strcmp(wl_proxy_get_class(proxy), extIdleNotificationInterface.name) == 0;
}

}  // namespace

const wl_interface extIdleNotifierInterface = {
    "ext_idle_notifier_v1",      1, static_cast<int>(kExtNotifierRequests.size()),
    kExtNotifierRequests.data(), 0, nullptr,
};

const wl_interface extIdleNotificationInterface = {
    "ext_idle_notification_v1",
    1,
    static_cast<int>(kExtNotificationRequests.size()),
    kExtNotificationRequests.data(),
    static_cast<int>(kNotificationEvents.size()),
    kNotificationEvents.data(),
};

const wl_interface kdeIdleInterface = {
    "org_kde_kwin_idle",     1, static_cast<int>(kKdeIdleRequests.size()),
    kKdeIdleRequests.data(), 0, nullptr,
};

const wl_interface kdeIdleTimeoutInterface = {
    "org_kde_kwin_idle_timeout",
    1,
    static_cast<int>(kKdeTimeoutRequests.size()),
    kKdeTimeoutRequests.data(),
    static_cast<int>(kKdeTimeoutEvents.size()),
    kKdeTimeoutEvents.data(),
};

wl_proxy* requestIdleNotification(wl_proxy* notifier, wl_proxy* seat, std::uint32_t timeoutMs)
{
    if (isExt(notifier)) {
        return wl_proxy_marshal_flags(notifier, 1, &extIdleNotificationInterface,
                                      wl_proxy_get_version(notifier), 0, nullptr, timeoutMs, seat);
    }
    return wl_proxy_marshal_flags(notifier, 0, &kdeIdleTimeoutInterface,
                                  wl_proxy_get_version(notifier), 0, nullptr, seat, timeoutMs);
}

void destroyIdleNotification(wl_proxy* notification)
{
    // Opcode 0 is the destructor of both: ext's destroy, KDE's release.
    wl_proxy_marshal_flags(notification, 0, nullptr, wl_proxy_get_version(notification),
                           WL_MARSHAL_FLAG_DESTROY);
}

void destroyIdleNotifier(wl_proxy* notifier)
{
    if (isExt(notifier)) {
        wl_proxy_marshal_flags(notifier, 0, nullptr, wl_proxy_get_version(notifier),
                               WL_MARSHAL_FLAG_DESTROY);
    } else {
        wl_proxy_destroy(notifier);
    }
}

}  // namespace dwellmark::platform::wayland
