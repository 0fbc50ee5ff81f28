// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/idle_watch.h"

#include <poll.h>
#include <wayland-client.h>

#include <cstring>

#include "platform/wayland/idle_protocol.h"

namespace dwellmark::platform::wayland {

struct IdleWatch::Records {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_proxy* extNotifier = nullptr;
    wl_proxy* kdeNotifier = nullptr;
    wl_proxy* seat = nullptr;
    wl_proxy* notification = nullptr;
    std::string protocol;
    bool idle = false;
    bool lost = false;

    wl_proxy* notifier() const { return extNotifier ? extNotifier : kdeNotifier; }

    ~Records()
    {
        if (notification) destroyIdleNotification(notification);
        if (extNotifier) destroyIdleNotifier(extNotifier);
        if (kdeNotifier) destroyIdleNotifier(kdeNotifier);
        if (seat) wl_proxy_destroy(seat);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }
};

namespace {

using Records = IdleWatch::Records;

void onIdled(void* data, wl_proxy*)
{
    static_cast<Records*>(data)->idle = true;
}

void onResumed(void* data, wl_proxy*)
{
    static_cast<Records*>(data)->idle = false;
}

const IdleNotificationListener kNotificationListener{onIdled, onResumed};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t)
{
    Records& records = *static_cast<Records*>(data);
    const auto bind = [&](const wl_interface& as) {
        return static_cast<wl_proxy*>(wl_registry_bind(registry, name, &as, 1));
    };
    if (std::strcmp(interface, kExtIdleNotifierName) == 0 && !records.extNotifier) {
        records.extNotifier = bind(extIdleNotifierInterface);
    } else if (std::strcmp(interface, kKdeIdleName) == 0 && !records.kdeNotifier) {
        records.kdeNotifier = bind(kdeIdleInterface);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !records.seat) {
        records.seat = bind(wl_seat_interface);
    }
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{onGlobal, onGlobalRemove};

// Reads and handles what has arrived, without waiting; false once the connection is lost.
bool pump(Records& records)
{
    if (records.lost) return false;
    wl_display* display = records.display;
    const auto lose = [&records] {
        records.lost = true;
        records.idle = false;
        return false;
    };
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) return lose();
    }
    wl_display_flush(display);
    pollfd socket{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&socket, 1, 0) > 0) {
        if (wl_display_read_events(display) < 0) return lose();
    } else {
        wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) < 0 || wl_display_get_error(display) != 0)
        return lose();
    return true;
}

}  // namespace

std::unique_ptr<IdleWatch> IdleWatch::connect()
{
    auto records = std::make_unique<Records>();
    records->display = wl_display_connect(nullptr);
    if (!records->display) return nullptr;
    records->registry = wl_display_get_registry(records->display);
    wl_registry_add_listener(records->registry, &kRegistryListener, records.get());
    if (wl_display_roundtrip(records->display) < 0 || !records->notifier() || !records->seat)
        return nullptr;
    records->protocol = records->extNotifier ? kExtIdleNotifierName : kKdeIdleName;
    // The one notifier in use; the other one is let go at once.
    if (records->extNotifier && records->kdeNotifier) {
        destroyIdleNotifier(records->kdeNotifier);
        records->kdeNotifier = nullptr;
    }
    std::unique_ptr<IdleWatch> watch(new IdleWatch());
    watch->records_ = std::move(records);
    return watch;
}

IdleWatch::~IdleWatch() = default;

const std::string& IdleWatch::protocol() const
{
    return records_->protocol;
}

void IdleWatch::arm(int seconds)
{
    Records& records = *records_;
    if (records.lost) return;
    if (records.notification) {
        destroyIdleNotification(records.notification);
        records.notification = nullptr;
    }
    records.idle = false;
    if (seconds > 0) {
        records.notification = requestIdleNotification(records.notifier(), records.seat,
                                                       static_cast<std::uint32_t>(seconds) * 1000U);
        wl_proxy_add_listener(records.notification,
                              reinterpret_cast<void (**)(void)>(
                                  const_cast<IdleNotificationListener*>(&kNotificationListener)),
                              &records);
    }
    wl_display_flush(records.display);
}

bool IdleWatch::isIdle()
{
    Records& records = *records_;
    if (!records.notification) return false;
    pump(records);
    return records.idle;
}

}  // namespace dwellmark::platform::wayland
