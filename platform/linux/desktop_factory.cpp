// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_factory.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QStandardPaths>

#include <cstdio>

#include "platform/gnome/gnome_shell_desktop.h"
#include "platform/kwin/kwin_desktop.h"
#include "platform/linux/session_bus.h"
#include "platform/null/null_desktop.h"
#include "platform/wayland/toplevel_list.h"
#include "platform/wayland/wayland_desktop.h"
#include "platform/x11/x11_desktop.h"

namespace dwellmark::platform {

DesktopPlan::DesktopPlan() = default;
DesktopPlan::DesktopPlan(DesktopPlan&&) noexcept = default;
DesktopPlan& DesktopPlan::operator=(DesktopPlan&&) noexcept = default;
DesktopPlan::~DesktopPlan() = default;

namespace {

// The session bus is asked before the application exists, so on a connection of its own, closed
// again.
template <typename Answer, typename Ask>
Answer askSessionBus(Answer whenUnreachable, Ask ask)
{
    const QString name = QStringLiteral("dwellmark-backend-choice");
    Answer answer = whenUnreachable;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        if (bus.isConnected() && bus.interface()) answer = ask(bus);
    }
    QDBusConnection::disconnectFromBus(name);
    return answer;
}

bool kwinOnSessionBus()
{
    return askSessionBus(false, [](QDBusConnection& bus) {
        return bus.interface()->isServiceRegistered(QStringLiteral("org.kde.KWin")).value();
    });
}

// Our extension in a folder where GNOME Shell looks for extensions.
bool gnomeExtensionOnDisk()
{
    const QString folder = QStringLiteral("gnome-shell/extensions/") +
                           QLatin1String(GnomeShellDesktop::extensionUuid());
    return !QStandardPaths::locate(QStandardPaths::GenericDataLocation, folder,
                                   QStandardPaths::LocateDirectory)
                .isEmpty();
}

GnomeShellOffer gnomeShellOnSessionBus()
{
    return askSessionBus(GnomeShellOffer::Absent, [](QDBusConnection& bus) {
        const QString shell = QStringLiteral("org.gnome.Shell");
        if (!bus.interface()->isServiceRegistered(shell).value()) return GnomeShellOffer::Absent;
        const QDBusMessage focused =
            bus.call(QDBusMessage::createMethodCall(shell, QStringLiteral("/org/dwellmark/Shell"),
                                                    QStringLiteral("org.dwellmark.Shell"),
                                                    QStringLiteral("FocusedWindow")),
                     QDBus::Block, 2000);
        // It answers only a registered caller; its refusal says just as well that it is there.
        if (focused.type() == QDBusMessage::ReplyMessage ||
            focused.errorName().startsWith(QLatin1String("org.dwellmark.Shell.Error."))) {
            return GnomeShellOffer::Ready;
        }
        // Installed means the shell knows it (enabled or not), or it lies where the shell will
        // find it at the next login.
        QDBusMessage info = QDBusMessage::createMethodCall(
            shell, QStringLiteral("/org/gnome/Shell"), QStringLiteral("org.gnome.Shell.Extensions"),
            QStringLiteral("GetExtensionInfo"));
        info.setArguments({QLatin1String(GnomeShellDesktop::extensionUuid())});
        const QDBusMessage known = bus.call(info, QDBus::Block, 2000);
        const bool shellKnowsIt = known.type() == QDBusMessage::ReplyMessage &&
                                  !known.arguments().isEmpty() &&
                                  !qdbus_cast<QVariantMap>(known.arguments().first()).isEmpty();
        return shellKnowsIt || gnomeExtensionOnDisk() ? GnomeShellOffer::ExtensionNotEnabled
                                                      : GnomeShellOffer::WithoutExtension;
    });
}

}  // namespace

DesktopPlan planDesktop()
{
    DesktopPlan plan;
    // Before the first question to the bus.
    plan.sessionBus = settleSessionBusAddress();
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
    if (plan.sessionBus) {
        offer.hasKWin = kwinOnSessionBus;
        offer.gnomeShell = gnomeShellOnSessionBus;
    } else {
        offer.hasKWin = [] { return false; };
        offer.gnomeShell = [] { return GnomeShellOffer::Absent; };
    }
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
        case BackendKind::KWin:
            desktop = KWinDesktop::create(KWinDesktop::scriptFolderBesideProgram());
            if (!desktop) {
                std::fprintf(stderr, "dwellmark: KWin did not load the script %s/dwellmark.js\n",
                             qPrintable(KWinDesktop::scriptFolderBesideProgram()));
            }
            break;
        case BackendKind::GnomeShell: {
            QString problem;
            desktop = GnomeShellDesktop::create(&problem);
            if (!desktop && !problem.isEmpty()) {
                std::fprintf(stderr, "dwellmark: Dwellmark's GNOME Shell extension refused: %s\n",
                             qPrintable(problem));
            }
            break;
        }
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
    if (plan.choice.gnomeExtensionNotEnabled) {
        const std::u16string enable =
            u"Dwellmark's GNOME Shell extension is not enabled: run \"gnome-extensions enable " +
            QString::fromLatin1(GnomeShellDesktop::extensionUuid()).toStdU16String() +
            u"\", then log out and in again.";
        facts.notice = facts.notice.empty() ? enable : facts.notice + u" " + enable;
    }
    if (!plan.sessionBus) {
        const std::u16string noBus =
            u"No D-Bus session bus: desktop notifications, the desktop portal's global shortcut "
            u"and the KWin and GNOME Shell backends are not available.";
        facts.notice = facts.notice.empty() ? noBus : facts.notice + u" " + noBus;
    }
    if (!desktop) desktop = std::make_unique<NullDesktop>();
    desktop->setSessionFacts(std::move(facts));
    return desktop;
}

}  // namespace dwellmark::platform
