// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_window_control.h"

#include <span>
#include <vector>

#include "platform/x11/x11_root_message.h"
#include "platform/x11/x11_window_properties.h"
#include "platform/x11/x11_window_title.h"

namespace dwellmark::platform::x11 {

xcb_window_t findClientWindowByTitle(const X11Context& context, const std::u16string& title)
{
    const PropertyReply clientList =
        PendingProperty(context.xcb(), context.root(), context.atoms.netClientList, XCB_ATOM_WINDOW)
            .take();
    const std::span<const uint32_t> windows = items32(clientList, XCB_ATOM_WINDOW);

    // Every title is asked for before the first is read: one round trip for the whole list.
    std::vector<PendingTitle> titles;
    titles.reserve(windows.size());
    for (const uint32_t window : windows) titles.emplace_back(context, window);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (titles[i].take() == title) return windows[i];
    }
    return XCB_WINDOW_NONE;
}

void restoreClientWindow(const X11Context& context, xcb_window_t window)
{
    // Checked and discarded: a window that closed meanwhile is no news worth a Qt warning.
    xcb_discard_reply(context.xcb(), xcb_map_window_checked(context.xcb(), window).sequence);
    activateClientWindow(context, window);
}

void activateClientWindow(const X11Context& context, xcb_window_t window)
{
    // No user timestamp is at hand here; CurrentTime with a pager's source is honoured.
    sendToWindowManager(
        context, window, context.atoms.netActiveWindow,
        {static_cast<uint32_t>(RequestSource::Pager), XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0});
}

}  // namespace dwellmark::platform::x11
