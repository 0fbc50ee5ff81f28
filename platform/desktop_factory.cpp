// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_factory.h"

#include <QGuiApplication>

#include <cstdio>

#include "platform/null/null_desktop.h"
#include "platform/wayland/toplevel_list.h"
#include "platform/wayland/wayland_desktop.h"
#include "platform/x11/x11_desktop.h"

namespace dwellmark::platform {

DesktopPlan::DesktopPlan() = default;
DesktopPlan::DesktopPlan(DesktopPlan&&) noexcept = default;
DesktopPlan& DesktopPlan::operator=(DesktopPlan&&) noexcept = default;
DesktopPlan::~DesktopPlan() = default;

DesktopPlan planDesktop()
{
    DesktopPlan plan;
    SessionOffer offer;
    offer.requested = qEnvironmentVariable("DWELLMARK_BACKEND").trimmed().toLower().toStdString();
    plan.waylandSession = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                          qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    offer.wayland = plan.waylandSession;
    offer.x11Display = !qEnvironmentVariableIsEmpty("DISPLAY");
    offer.hasWlrToplevels = [&plan] {
        plan.toplevels = wayland::ToplevelList::connect();
        return plan.toplevels != nullptr;
    };
    plan.choice = chooseBackend(offer);
    if (!plan.choice.problem.empty())
        std::fprintf(stderr, "dwellmark: %s\n", plan.choice.problem.c_str());
    if (plan.choice.kind != BackendKind::Wayland) plan.toplevels.reset();
    if (plan.choice.kind == BackendKind::X11 && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // The X11 backend works over Qt's own X connection.
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    return plan;
}

std::unique_ptr<Desktop> createDesktop(DesktopPlan plan)
{
    SessionFacts facts;
    facts.wayland = plan.waylandSession;
    std::unique_ptr<NullDesktop> desktop;
    switch (plan.choice.kind) {
        case BackendKind::Wayland:
            desktop = std::make_unique<WaylandDesktop>(std::move(plan.toplevels));
            break;
        case BackendKind::X11:
            if (QGuiApplication::platformName() == QLatin1String("xcb"))
                desktop = X11Desktop::create();
            if (desktop && plan.choice.x11InsideWayland) {
                facts.notice = u"Only X11 windows can be tracked on this desktop.";
            }
            break;
        case BackendKind::Null:
            break;
    }
    if (!desktop) desktop = std::make_unique<NullDesktop>();
    desktop->setSessionFacts(std::move(facts));
    return desktop;
}

}  // namespace dwellmark::platform
