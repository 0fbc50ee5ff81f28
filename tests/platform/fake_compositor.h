// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dwellmark::test {

// A Wayland compositor in the test process that has nothing but a seat and wlroots' foreign
// toplevel manager, whose toplevels the test makes up. It runs when the test dispatches it, so
// every exchange with the client is in the test's hands. Records the requests clients send.
class FakeCompositor {
public:
    struct Window {
        std::string title;
        std::string appId;
        bool activated = false;
        bool minimized = false;
    };

    // Listens on a fresh socket in $XDG_RUNTIME_DIR; socketName() names it.
    FakeCompositor();
    ~FakeCompositor();
    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;

    std::string socketName() const;
    // Handles what clients sent and sends what is queued for them, without waiting.
    void dispatch();

    // Adds a window; announced to clients bound now and later. Returns its index.
    std::size_t addWindow(const Window& window);
    // Changes a window and tells clients, with `done` only when `complete`.
    void changeTitle(std::size_t index, const std::string& title, bool complete = true);
    void changeState(std::size_t index, bool activated, bool minimized);
    void closeWindow(std::size_t index);
    const Window& window(std::size_t index) const;

    // Requests received, as "<request> <window title>", in order ("activate" only with a seat
    // of the client's own).
    std::vector<std::string> requests() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace dwellmark::test
