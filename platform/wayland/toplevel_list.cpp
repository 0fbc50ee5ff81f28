// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/toplevel_list.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <list>

#include "platform/wayland/foreign_toplevel_protocol.h"

namespace dwellmark::platform::wayland {

namespace {

// A toplevel with the state its events have announced since the last `done`: the protocol
// sends changes in pieces and says when they form a whole.
struct Entry {
    wl_proxy* handle = nullptr;
    Toplevel shown;
    Toplevel pending;
};

}  // namespace

struct ToplevelList::Records {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_proxy* manager = nullptr;
    wl_proxy* seat = nullptr;
    std::list<Entry> entries;
    // Far above small numbers and user-space addresses, which is what Qt's window ids are on
    // platforms without native ids of their own: no window of ours is mistaken for another's.
    std::uint64_t nextId = std::uint64_t{1} << 48;
    std::uint64_t activations = 0;
    bool lost = false;

    ~Records()
    {
        for (Entry& entry : entries) sendHandleRequest(entry.handle, HandleRequest::Destroy);
        entries.clear();
        // The manager's destructor is `stop`, then the compositor's `finished`; destroying the
        // proxy straight away is fine because the connection closes with it.
        if (manager) wl_proxy_destroy(manager);
        if (seat) wl_proxy_destroy(seat);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }

    Entry* entryOf(wl_proxy* handle)
    {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [handle](const Entry& e) { return e.handle == handle; });
        return it == entries.end() ? nullptr : &*it;
    }

    void forget(wl_proxy* handle)
    {
        entries.remove_if([handle](const Entry& e) { return e.handle == handle; });
    }
};

namespace {

using Records = ToplevelList::Records;

Records& recordsOf(void* data)
{
    return *static_cast<Records*>(data);
}

void onTitle(void* data, wl_proxy* handle, const char* title)
{
    if (Entry* entry = recordsOf(data).entryOf(handle)) entry->pending.title = title ? title : "";
}

void onAppId(void* data, wl_proxy* handle, const char* appId)
{
    if (Entry* entry = recordsOf(data).entryOf(handle)) entry->pending.appId = appId ? appId : "";
}

void onOutput(void*, wl_proxy*, wl_proxy*) {}

void onState(void* data, wl_proxy* handle, wl_array* states)
{
    Entry* entry = recordsOf(data).entryOf(handle);
    if (!entry) return;
    entry->pending.activated = false;
    entry->pending.minimized = false;
    const std::size_t count = states->size / sizeof(std::uint32_t);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t state = 0;
        std::memcpy(&state, static_cast<const char*>(states->data) + i * sizeof state,
                    sizeof state);
        if (state == static_cast<std::uint32_t>(ToplevelState::Activated)) {
            entry->pending.activated = true;
        } else if (state == static_cast<std::uint32_t>(ToplevelState::Minimized)) {
            entry->pending.minimized = true;
        }
    }
}

void onDone(void* data, wl_proxy* handle)
{
    Records& records = recordsOf(data);
    Entry* entry = records.entryOf(handle);
    if (!entry) return;
    const bool newlyActivated = entry->pending.activated && !entry->shown.activated;
    const std::uint64_t serial = entry->shown.activatedSerial;
    entry->shown = entry->pending;
    entry->shown.activatedSerial = newlyActivated ? ++records.activations : serial;
    entry->pending = entry->shown;
}

void onClosed(void* data, wl_proxy* handle)
{
    Records& records = recordsOf(data);
    records.forget(handle);
    sendHandleRequest(handle, HandleRequest::Destroy);
}

void onParent(void*, wl_proxy*, wl_proxy*) {}

const HandleListener kHandleListener{onTitle, onAppId, onOutput, onOutput,
                                     onState, onDone,  onClosed, onParent};

void onToplevel(void* data, wl_proxy*, wl_proxy* handle)
{
    Records& records = recordsOf(data);
    Entry& entry = records.entries.emplace_back();
    entry.handle = handle;
    entry.pending.id = entry.shown.id = records.nextId++;
    wl_proxy_add_listener(
        handle, reinterpret_cast<void (**)(void)>(const_cast<HandleListener*>(&kHandleListener)),
        &records);
}

void onFinished(void* data, wl_proxy*)
{
    // The compositor stops telling us about toplevels; what we know goes stale.
    Records& records = recordsOf(data);
    for (Entry& entry : records.entries) sendHandleRequest(entry.handle, HandleRequest::Destroy);
    records.entries.clear();
    wl_proxy_destroy(records.manager);
    records.manager = nullptr;
}

const ManagerListener kManagerListener{onToplevel, onFinished};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version)
{
    Records& records = recordsOf(data);
    if (std::strcmp(interface, kForeignToplevelManagerName) == 0 && !records.manager) {
        records.manager = static_cast<wl_proxy*>(
            wl_registry_bind(registry, name, &foreignToplevelManagerInterface,
                             std::min(version, kForeignToplevelVersion)));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !records.seat) {
        // The first seat: a desktop with several seats activates for the first one.
        records.seat =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{onGlobal, onGlobalRemove};

}  // namespace

std::unique_ptr<ToplevelList> ToplevelList::connect()
{
    auto records = std::make_unique<Records>();
    records->display = wl_display_connect(nullptr);
    if (!records->display) return nullptr;
    records->registry = wl_display_get_registry(records->display);
    wl_registry_add_listener(records->registry, &kRegistryListener, records.get());
    if (wl_display_roundtrip(records->display) < 0 || !records->manager) return nullptr;
    wl_proxy_add_listener(
        records->manager,
        reinterpret_cast<void (**)(void)>(const_cast<ManagerListener*>(&kManagerListener)),
        records.get());
    // One more round trip delivers every existing toplevel with its state.
    if (wl_display_roundtrip(records->display) < 0) return nullptr;
    std::unique_ptr<ToplevelList> list(new ToplevelList());
    list->records_ = std::move(records);
    return list;
}

ToplevelList::~ToplevelList() = default;

int ToplevelList::fd() const
{
    return wl_display_get_fd(records_->display);
}

bool ToplevelList::pump()
{
    Records& records = *records_;
    if (records.lost) return false;
    wl_display* display = records.display;
    // Once the connection has failed, libwayland dispatches nothing more: stop asking.
    const auto lose = [&records] {
        // Without the compositor no toplevel exists any more; the handles die with it.
        records.lost = true;
        for (Entry& entry : records.entries) wl_proxy_destroy(entry.handle);
        records.entries.clear();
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

const Toplevel* ToplevelList::activated() const
{
    const Toplevel* front = nullptr;
    for (const Entry& entry : records_->entries) {
        if (!entry.shown.activated) continue;
        if (!front || entry.shown.activatedSerial > front->activatedSerial) front = &entry.shown;
    }
    return front;
}

const Toplevel* ToplevelList::findByTitle(const std::string& title) const
{
    for (const Entry& entry : records_->entries) {
        if (entry.shown.title == title) return &entry.shown;
    }
    return nullptr;
}

const Toplevel* ToplevelList::find(std::uint64_t id) const
{
    for (const Entry& entry : records_->entries) {
        if (entry.shown.id == id) return &entry.shown;
    }
    return nullptr;
}

std::vector<Toplevel> ToplevelList::snapshot() const
{
    std::vector<Toplevel> all;
    for (const Entry& entry : records_->entries) all.push_back(entry.shown);
    return all;
}

void ToplevelList::activate(std::uint64_t id)
{
    Records& records = *records_;
    for (Entry& entry : records.entries) {
        if (entry.shown.id != id) continue;
        if (entry.shown.minimized) sendHandleRequest(entry.handle, HandleRequest::UnsetMinimized);
        if (records.seat) sendActivate(entry.handle, records.seat);
        wl_display_flush(records.display);
        return;
    }
}

}  // namespace dwellmark::platform::wayland
