// SPDX-License-Identifier: GPL-3.0-or-later
// Windows has one desktop, so there is nothing to choose between.
#include "platform/desktop_factory.h"

#include "platform/null/null_desktop.h"

namespace dwellmark::platform {

DesktopPlan::DesktopPlan() = default;
DesktopPlan::DesktopPlan(DesktopPlan&&) noexcept = default;
DesktopPlan& DesktopPlan::operator=(DesktopPlan&&) noexcept = default;
DesktopPlan::~DesktopPlan() = default;

DesktopPlan planDesktop()
{
    DesktopPlan plan;
    // No session bus on Windows: nothing waits on one.
    plan.sessionBus = false;
    plan.choice.kind = BackendKind::Null;
    return plan;
}

std::unique_ptr<Desktop> createDesktop(DesktopPlan)
{
    // WIN32 BACKEND: the Win32 backend (platform/win32/) is created here once it is built;
    // until then the null backend keeps the program usable without tracking.
    auto desktop = std::make_unique<NullDesktop>();
    desktop->setSessionFacts(
        {false, u"This build of Dwellmark cannot see the foreground window yet."});
    return desktop;
}

}  // namespace dwellmark::platform
