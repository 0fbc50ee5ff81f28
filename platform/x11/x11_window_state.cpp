// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_window_state.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "platform/x11/x11_root_message.h"
#include "platform/x11/x11_window_properties.h"

namespace dwellmark::platform::x11 {

namespace {

// ICCCM WM_STATE values.
constexpr uint32_t kWithdrawnState = 0;
constexpr uint32_t kIconicState = 3;

// EWMH _NET_WM_STATE actions.
constexpr uint32_t kStateRemove = 0;
constexpr uint32_t kStateAdd = 1;

bool contains(std::span<const uint32_t> items, uint32_t wanted)
{
    return std::find(items.begin(), items.end(), wanted) != items.end();
}

void rewriteWithdrawnState(const X11Context& context, xcb_window_t window, xcb_atom_t state,
                           bool on, const PropertyReply& current)
{
    const std::span<const uint32_t> items = items32(current, XCB_ATOM_ATOM);
    if (contains(items, state) == on) return;
    std::vector<uint32_t> states;
    std::copy_if(items.begin(), items.end(), std::back_inserter(states),
                 [state](uint32_t item) { return item != state; });
    if (on) states.push_back(state);
    // Checked and discarded: a window that vanished meanwhile is no news worth a Qt warning.
    const xcb_void_cookie_t cookie = xcb_change_property_checked(
        context.xcb(), XCB_PROP_MODE_REPLACE, window, context.atoms.netWmState, XCB_ATOM_ATOM, 32,
        static_cast<uint32_t>(states.size()), states.data());
    xcb_discard_reply(context.xcb(), cookie.sequence);
}

}  // namespace

bool hasNetWmState(const X11Context& context, xcb_window_t window, xcb_atom_t state)
{
    const PropertyReply states =
        PendingProperty(context.xcb(), window, context.atoms.netWmState, XCB_ATOM_ATOM).take();
    return contains(items32(states, XCB_ATOM_ATOM), state);
}

void changeNetWmState(const X11Context& context, xcb_window_t window, xcb_atom_t state, bool on)
{
    PendingProperty wmState(context.xcb(), window, context.atoms.wmState, context.atoms.wmState);
    PendingProperty netWmState(context.xcb(), window, context.atoms.netWmState, XCB_ATOM_ATOM);
    const std::optional<uint32_t> managedAs = firstItem32(wmState.take(), context.atoms.wmState);
    const PropertyReply current = netWmState.take();
    if (!managedAs || *managedAs == kWithdrawnState) {
        rewriteWithdrawnState(context, window, state, on, current);
    }
    sendToWindowManager(context, window, context.atoms.netWmState,
                        {on ? kStateAdd : kStateRemove, state, 0,
                         static_cast<uint32_t>(RequestSource::Application), 0});
}

bool isIconicWindow(const X11Context& context, xcb_window_t window)
{
    PendingProperty wmState(context.xcb(), window, context.atoms.wmState, context.atoms.wmState);
    PendingProperty netWmState(context.xcb(), window, context.atoms.netWmState, XCB_ATOM_ATOM);
    const std::optional<uint32_t> state = firstItem32(wmState.take(), context.atoms.wmState);
    if (state && *state == kIconicState) return true;
    return contains(items32(netWmState.take(), XCB_ATOM_ATOM), context.atoms.netWmStateHidden);
}

}  // namespace dwellmark::platform::x11
