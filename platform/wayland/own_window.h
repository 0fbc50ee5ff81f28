// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/wayland/toplevel_list.h"
#include "platform/wayland/window_name.h"

namespace dwellmark::platform::wayland {

// Our own windows carry Qt's ids, which mean nothing to the compositor: to bring one forward the
// backend needs the toplevel that shows it, and the protocol tells no process. These find it by
// the window's title, and by what the compositor says about our process or else our app id.

// The title of our own top-level window whose Qt id is `window`; nullopt when none has it.
std::optional<std::string> ownWindowTitle(WindowId window);

// The app ids our windows may carry: the desktop file name Qt announces when one is set, the
// program file's name (Qt's app id without one) and the application's name (the X11 class Qt
// gives the windows when it runs on XWayland).
std::vector<std::string> ownAppIds();

// The toplevel among `toplevels` that shows our window titled `title`. Where the compositor told
// which windows our process has (`ours`), it must be one of them; where it could not, its app id
// must be one of `appIds` (in any case). Nullopt when no toplevel qualifies.
std::optional<std::uint64_t> chooseOwnToplevel(const std::vector<Toplevel>& toplevels,
                                               const std::string& title,
                                               const std::optional<std::vector<WindowName>>& ours,
                                               const std::vector<std::string>& appIds);

}  // namespace dwellmark::platform::wayland
