// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_proxy;
struct wl_registry;

namespace dwellmark::platform::wayland {

// One window of the desktop as the compositor last described it (after its `done` event).
struct Toplevel {
    // Ours, never reused in a run: handed to callers as their window handle.
    std::uint64_t id = 0;
    std::string title;  // UTF-8, as the protocol carries it
    std::string appId;
    bool activated = false;
    bool minimized = false;
    // Counts activations across all toplevels; the highest activated one is the foreground
    // (several seats may each have one).
    std::uint64_t activatedSerial = 0;
};

// Our own connection to the compositor and the list of toplevels it keeps us told about through
// the foreign toplevel manager. Events are read when pump() is called and whenever the
// connection's socket has data (the owner watches fd()); nothing here blocks after create().
class ToplevelList {
public:
    // nullptr when there is no Wayland compositor to talk to or it does not offer the manager
    // (only wlroots-based compositors do).
    static std::unique_ptr<ToplevelList> connect();
    ~ToplevelList();
    ToplevelList(const ToplevelList&) = delete;
    ToplevelList& operator=(const ToplevelList&) = delete;

    // The connection's socket, to watch for events.
    int fd() const;
    // Reads and handles whatever events have arrived, without waiting. False once the
    // connection is lost (the compositor quit); the list is then empty for good.
    bool pump();

    // The foreground toplevel; nullptr when none is activated.
    const Toplevel* activated() const;
    // The first toplevel whose title is exactly `title` (UTF-8); nullptr when none.
    const Toplevel* findByTitle(const std::string& title) const;
    const Toplevel* find(std::uint64_t id) const;
    // Every toplevel, in the order the compositor announced them.
    std::vector<Toplevel> snapshot() const;

    // Brings toplevel `id` forward for our seat, out of the minimized state first when it is
    // minimized. Unknown ids do nothing.
    void activate(std::uint64_t id);

    struct Records;

private:
    ToplevelList() = default;
    std::unique_ptr<Records> records_;
};

}  // namespace dwellmark::platform::wayland
