// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "platform/backend_choice.h"
#include "platform/desktop.h"

namespace dwellmark::platform {

namespace wayland {
class ToplevelList;
}

// The backend chosen for this run, with what choosing it found out.
struct DesktopPlan {
    DesktopPlan();
    DesktopPlan(DesktopPlan&&) noexcept;
    DesktopPlan& operator=(DesktopPlan&&) noexcept;
    ~DesktopPlan();

    BackendChoice choice;
    bool waylandSession = false;
    // The user's session bus can be reached (see settleSessionBusAddress).
    bool sessionBus = true;
#if !defined(_WIN32)
    // The connection that showed the compositor offers the wlroots protocol, kept for the
    // backend.
    std::unique_ptr<wayland::ToplevelList> toplevels;
#endif
};

// Chooses the backend from the session and DWELLMARK_BACKEND. Call before the QGuiApplication
// exists: where the X11 backend is chosen on a Wayland session, Qt is told to run on XWayland
// (unless QT_QPA_PLATFORM already says where).
DesktopPlan planDesktop();

// The backend of `plan`. Call after the QGuiApplication exists. When the planned backend cannot
// start after all (Qt was told to run elsewhere), the null backend.
std::unique_ptr<Desktop> createDesktop(DesktopPlan plan);

}  // namespace dwellmark::platform
