// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_window_title.h"

#include "platform/x11/x11_text_property.h"

namespace dwellmark::platform::x11 {

PendingTitle::PendingTitle(const X11Context& context, xcb_window_t window)
    : context_(&context),
      netWmName_(context.xcb(), window, context.atoms.netWmName, context.atoms.utf8String),
      wmName_(context.xcb(), window, XCB_ATOM_WM_NAME)
{
}

std::u16string PendingTitle::take()
{
    // An empty _NET_WM_NAME falls back as well: WM_NAME can only add a title there, and when
    // both are empty the result is the same.
    std::u16string title =
        decodeTextProperty(netWmName_.take(), context_->atoms, context_->connection.display);
    if (!title.empty()) return title;
    return decodeTextProperty(wmName_.take(), context_->atoms, context_->connection.display);
}

}  // namespace dwellmark::platform::x11
