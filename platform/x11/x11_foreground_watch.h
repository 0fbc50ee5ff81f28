// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "platform/x11/x11_context.h"

namespace dwellmark::platform::x11 {

// The foreground sample, with what it reads kept until the X server says it changed. A sample
// every three seconds that asks the server each time costs two round trips through Qt's event
// reader thread, and on a desktop left alone each is a wake-up of two threads for an answer
// that has not changed.
//
// It has a connection of its own, on which it selects property changes of the root window
// (_NET_ACTIVE_WINDOW) and property and structure changes of the window in front. Nobody waits
// on that connection: its events wait in the socket and are read at the next sample, so a
// window that changes its title ten times a second wakes nobody. A sample then reads again only
// what they say changed. What it gives is what sampleForeground() would give at that moment.
class ForegroundWatch {
public:
    // Opens the connection to the display that `shared` is connected to; nullptr when it
    // cannot be opened.
    static std::unique_ptr<ForegroundWatch> open(const X11Context& shared, const char* displayName);
    ~ForegroundWatch();
    ForegroundWatch(const ForegroundWatch&) = delete;
    ForegroundWatch& operator=(const ForegroundWatch&) = delete;

    // The sample; nothing when the connection was lost (the caller then asks another way).
    std::optional<ForegroundSample> sample();
    // How many times the server was asked for the window in front and for its properties, for
    // tests.
    std::uint64_t activeWindowReads() const { return activeWindowReads_; }
    std::uint64_t windowReads() const { return windowReads_; }

private:
    explicit ForegroundWatch(const X11Context& context) : context_(context) {}
    void readEvents();
    void watch(xcb_window_t window);
    void forgetWindow();

    X11Context context_;  // on the watch's own connection
    bool activeStale_ = true;
    bool windowStale_ = true;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    std::u16string title_;
    std::optional<std::uint32_t> pid_;
    std::uint64_t activeWindowReads_ = 0;
    std::uint64_t windowReads_ = 0;
};

}  // namespace dwellmark::platform::x11
