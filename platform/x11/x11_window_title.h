// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/x11/x11_context.h"
#include "platform/x11/x11_window_properties.h"

namespace dwellmark::platform::x11 {

// A window's title, asked for as soon as this is made and read by take(): _NET_WM_NAME
// (UTF-8) when the window sets it, otherwise the ICCCM WM_NAME in whatever encoding it has.
// Both are requested at once, so the fallback costs no extra round trip.
class PendingTitle {
public:
    PendingTitle(const X11Context& context, xcb_window_t window);

    // The title; empty when the window has none or is gone. Call at most once.
    std::u16string take();

private:
    const X11Context* context_;
    PendingProperty netWmName_;
    PendingProperty wmName_;
};

}  // namespace dwellmark::platform::x11
