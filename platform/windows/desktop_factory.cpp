// SPDX-License-Identifier: GPL-3.0-or-later
// Windows has one desktop, so there is nothing to choose between.
#include "platform/desktop_factory.h"

#include "platform/win32/win32_desktop.h"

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
    return makeWin32Desktop();
}

}  // namespace dwellmark::platform
