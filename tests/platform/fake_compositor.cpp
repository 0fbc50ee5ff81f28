// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_compositor.h"

#include <wayland-server-core.h>
#include <wayland-server-protocol.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/wayland/foreign_toplevel_protocol.h"

namespace dwellmark::test {

using platform::wayland::foreignToplevelHandleInterface;
using platform::wayland::foreignToplevelManagerInterface;
using platform::wayland::ToplevelState;

namespace {

// Opcodes of the events the fake sends, in the protocol's order.
enum ManagerEvent : std::uint32_t { kToplevel = 0 };
enum HandleEvent : std::uint32_t { kTitle = 0, kAppId = 1, kState = 4, kDone = 5, kClosed = 6 };

struct Handle {
    wl_resource* resource;
    std::size_t window;
};

}  // namespace

struct FakeCompositor::State {
    wl_display* display = nullptr;
    std::string socket;
    std::vector<Window> windows;
    std::vector<bool> open;
    std::vector<wl_resource*> managers;
    std::vector<wl_resource*> seats;
    std::vector<Handle> handles;
    std::vector<std::string> requests;

    void sendState(wl_resource* handle, const Window& window)
    {
        wl_array states;
        wl_array_init(&states);
        auto add = [&states](ToplevelState state) {
            auto* slot = static_cast<std::uint32_t*>(wl_array_add(&states, sizeof(std::uint32_t)));
            *slot = static_cast<std::uint32_t>(state);
        };
        if (window.activated) add(ToplevelState::Activated);
        if (window.minimized) add(ToplevelState::Minimized);
        wl_resource_post_event(handle, kState, &states);
        wl_array_release(&states);
    }

    void announce(wl_resource* manager, std::size_t index)
    {
        wl_resource* handle =
            wl_resource_create(wl_resource_get_client(manager), &foreignToplevelHandleInterface,
                               wl_resource_get_version(manager), 0);
        wl_resource_set_implementation(handle, &handleRequests, this, onHandleGone);
        handles.push_back({handle, index});
        wl_resource_post_event(manager, kToplevel, handle);
        wl_resource_post_event(handle, kTitle, windows[index].title.c_str());
        wl_resource_post_event(handle, kAppId, windows[index].appId.c_str());
        sendState(handle, windows[index]);
        wl_resource_post_event(handle, kDone);
    }

    template <typename Send>
    void toHandlesOf(std::size_t index, Send send)
    {
        for (const Handle& handle : handles) {
            if (handle.window == index) send(handle.resource);
        }
    }

    Handle* handleOf(wl_resource* resource)
    {
        const auto it = std::find_if(handles.begin(), handles.end(), [resource](const Handle& h) {
            return h.resource == resource;
        });
        return it == handles.end() ? nullptr : &*it;
    }

    void record(wl_resource* resource, const char* request)
    {
        if (Handle* handle = handleOf(resource)) {
            requests.push_back(std::string(request) + " " + windows[handle->window].title);
        }
    }

    static State& of(wl_resource* resource)
    {
        return *static_cast<State*>(wl_resource_get_user_data(resource));
    }

    static void onHandleGone(wl_resource* resource)
    {
        State& state = of(resource);
        std::erase_if(state.handles,
                      [resource](const Handle& h) { return h.resource == resource; });
    }

    // A compositor that does what it is asked: leave the minimized state, or bring the window
    // forward (and with it out of the minimized state) with every other window deactivated.
    static void unsetMinimized(wl_client*, wl_resource* resource)
    {
        State& state = of(resource);
        state.record(resource, "unset_minimized");
        if (Handle* handle = state.handleOf(resource)) {
            const Window& window = state.windows[handle->window];
            state.setState(handle->window, window.activated, false);
        }
    }
    static void activate(wl_client*, wl_resource* resource, wl_resource* seat)
    {
        State& state = of(resource);
        const bool ownSeat =
            std::find(state.seats.begin(), state.seats.end(), seat) != state.seats.end();
        state.record(resource, ownSeat ? "activate" : "activate-without-seat");
        Handle* handle = state.handleOf(resource);
        if (!handle || !ownSeat) return;
        const std::size_t target = handle->window;
        for (std::size_t i = 0; i < state.windows.size(); ++i) {
            if (i != target && state.open[i] && state.windows[i].activated) {
                state.setState(i, false, state.windows[i].minimized);
            }
        }
        state.setState(target, true, false);
    }
    static void other(wl_client*, wl_resource* resource) { of(resource).record(resource, "other"); }
    static void setRectangle(wl_client*, wl_resource* resource, wl_resource*, int32_t, int32_t,
                             int32_t, int32_t)
    {
        of(resource).record(resource, "set_rectangle");
    }
    static void destroy(wl_client*, wl_resource* resource)
    {
        of(resource).record(resource, "destroy");
        wl_resource_destroy(resource);
    }
    static void setFullscreen(wl_client*, wl_resource* resource, wl_resource*)
    {
        of(resource).record(resource, "set_fullscreen");
    }

    // Request handlers of a toplevel handle, in opcode order.
    struct HandleRequests {
        void (*setMaximized)(wl_client*, wl_resource*);
        void (*unsetMaximized)(wl_client*, wl_resource*);
        void (*setMinimized)(wl_client*, wl_resource*);
        void (*unsetMinimized)(wl_client*, wl_resource*);
        void (*activate)(wl_client*, wl_resource*, wl_resource*);
        void (*close)(wl_client*, wl_resource*);
        void (*setRectangle)(wl_client*, wl_resource*, wl_resource*, int32_t, int32_t, int32_t,
                             int32_t);
        void (*destroy)(wl_client*, wl_resource*);
        void (*setFullscreen)(wl_client*, wl_resource*, wl_resource*);
        void (*unsetFullscreen)(wl_client*, wl_resource*);
    };
    static constexpr HandleRequests handleRequests{
        other, other,        other,   unsetMinimized, activate,
        other, setRectangle, destroy, setFullscreen,  other};

    void setState(std::size_t index, bool activated, bool minimized)
    {
        windows[index].activated = activated;
        windows[index].minimized = minimized;
        toHandlesOf(index, [&](wl_resource* handle) {
            sendState(handle, windows[index]);
            wl_resource_post_event(handle, kDone);
        });
    }

    static void managerStop(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }
    struct ManagerRequests {
        void (*stop)(wl_client*, wl_resource*);
    };
    static constexpr ManagerRequests managerRequests{managerStop};

    static void onManagerGone(wl_resource* resource)
    {
        State& state = of(resource);
        std::erase(state.managers, resource);
    }
    static void bindManager(wl_client* client, void* data, std::uint32_t version, std::uint32_t id)
    {
        State& state = *static_cast<State*>(data);
        wl_resource* manager = wl_resource_create(client, &foreignToplevelManagerInterface,
                                                  static_cast<int>(version), id);
        wl_resource_set_implementation(manager, &managerRequests, &state, onManagerGone);
        state.managers.push_back(manager);
        for (std::size_t i = 0; i < state.windows.size(); ++i) {
            if (state.open[i]) state.announce(manager, i);
        }
    }

    static void onSeatGone(wl_resource* resource) { std::erase(of(resource).seats, resource); }
    static void bindSeat(wl_client* client, void* data, std::uint32_t version, std::uint32_t id)
    {
        State& state = *static_cast<State*>(data);
        wl_resource* seat =
            wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
        // The client never asks the seat for devices; no requests are handled.
        wl_resource_set_implementation(seat, nullptr, &state, onSeatGone);
        state.seats.push_back(seat);
    }
};

FakeCompositor::FakeCompositor() : state_(std::make_unique<State>())
{
    state_->display = wl_display_create();
    const char* socket = wl_display_add_socket_auto(state_->display);
    if (!socket) throw std::runtime_error("no Wayland socket for the fake compositor");
    state_->socket = socket;
    wl_global_create(state_->display, &wl_seat_interface, 1, state_.get(), State::bindSeat);
    wl_global_create(state_->display, &foreignToplevelManagerInterface, 3, state_.get(),
                     State::bindManager);
}

FakeCompositor::~FakeCompositor()
{
    wl_display_destroy_clients(state_->display);
    wl_display_destroy(state_->display);
}

std::string FakeCompositor::socketName() const
{
    return state_->socket;
}

void FakeCompositor::dispatch()
{
    wl_event_loop_dispatch(wl_display_get_event_loop(state_->display), 0);
    wl_display_flush_clients(state_->display);
}

std::size_t FakeCompositor::addWindow(const Window& window)
{
    state_->windows.push_back(window);
    state_->open.push_back(true);
    const std::size_t index = state_->windows.size() - 1;
    for (wl_resource* manager : state_->managers) state_->announce(manager, index);
    wl_display_flush_clients(state_->display);
    return index;
}

void FakeCompositor::changeTitle(std::size_t index, const std::string& title, bool complete)
{
    state_->windows[index].title = title;
    state_->toHandlesOf(index, [&](wl_resource* handle) {
        wl_resource_post_event(handle, kTitle, title.c_str());
        if (complete) wl_resource_post_event(handle, kDone);
    });
    wl_display_flush_clients(state_->display);
}

void FakeCompositor::changeState(std::size_t index, bool activated, bool minimized)
{
    state_->setState(index, activated, minimized);
    wl_display_flush_clients(state_->display);
}

void FakeCompositor::closeWindow(std::size_t index)
{
    state_->open[index] = false;
    state_->toHandlesOf(index,
                        [](wl_resource* handle) { wl_resource_post_event(handle, kClosed); });
    wl_display_flush_clients(state_->display);
}

const FakeCompositor::Window& FakeCompositor::window(std::size_t index) const
{
    return state_->windows[index];
}

std::vector<std::string> FakeCompositor::requests() const
{
    return state_->requests;
}

}  // namespace dwellmark::test
