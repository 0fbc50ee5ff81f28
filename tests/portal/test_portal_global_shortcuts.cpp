// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+Alt+F through the desktop portal's GlobalShortcuts, against a stand-in portal
// (python3-dbusmock) on a private session bus: what is asked for, presses reaching the
// program's hotkey handler, and the answers when there is no portal or it refuses.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/null/null_desktop.h"
#include "platform/wayland/portal_global_shortcuts.h"

namespace {

using dwellmark::platform::NullDesktop;
using dwellmark::platform::SessionFacts;
using dwellmark::platform::wayland::PortalGlobalShortcuts;

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kStandInInterface = QStringLiteral("org.dwellmark.PortalStandIn");

bool waitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        if (condition()) return true;
        QThread::msleep(10);
    }
    return condition();
}

// A python3-dbusmock portal on the session bus for the life of this object: the stand-in
// template, or with `template` empty a bare portal object that has no GlobalShortcuts.
class StandInPortal {
public:
    explicit StandInPortal(const QString& parameters = QStringLiteral("{}"),
                           bool withShortcuts = true)
    {
        QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock")};
        if (withShortcuts) {
            arguments << QStringLiteral("--template") << QStringLiteral(DWELLMARK_PORTAL_STAND_IN)
                      << QStringLiteral("-p") << parameters;
        } else {
            arguments << kPortal << kPortalPath
                      << QStringLiteral("org.freedesktop.portal.Settings");
        }
        // The stand-in logs every call on its output; only its errors are news.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start(QStringLiteral("/usr/bin/python3"), arguments);
        up_ = waitUntil([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(kPortal).value();
        });
    }
    ~StandInPortal()
    {
        process_.terminate();
        process_.waitForFinished();
        waitUntil([] {
            return !QDBusConnection::sessionBus().interface()->isServiceRegistered(kPortal).value();
        });
    }
    bool up() const { return up_; }

    void press(const QString& session, const QString& shortcut) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, kStandInInterface,
                                                           QStringLiteral("Press"));
        call << session << shortcut;
        QDBusConnection::sessionBus().call(call);
    }
    // The sessions made, the shortcuts bound ("id trigger description") and sessions closed.
    std::vector<QStringList> record() const
    {
        const QDBusMessage reply =
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                kPortal, kPortalPath, kStandInInterface, QStringLiteral("Record")));
        std::vector<QStringList> lists;
        for (const QVariant& list : reply.arguments()) lists.push_back(list.toStringList());
        lists.resize(3);
        return lists;
    }

private:
    QProcess process_;
    bool up_ = false;
};

TEST(PortalShortcuts, BindsCtrlAltFAndDeliversItsPresses)
{
    StandInPortal portal;
    ASSERT_TRUE(portal.up());
    PortalGlobalShortcuts shortcuts;
    std::vector<int> pressed;
    shortcuts.setHandler([&pressed](int id) { pressed.push_back(id); });
    ASSERT_TRUE(shortcuts.bind(100));
    ASSERT_TRUE(waitUntil([&] { return !portal.record()[1].isEmpty(); })) << "nothing was bound";

    const std::vector<QStringList> record = portal.record();
    ASSERT_EQ(record[0].size(), 1);
    EXPECT_EQ(shortcuts.sessionHandle(), record[0].first());
    EXPECT_EQ(record[1],
              QStringList{QStringLiteral("find-window CTRL+ALT+f Find and activate a window")});

    portal.press(QString(), QStringLiteral("find-window"));
    ASSERT_TRUE(waitUntil([&] { return pressed.size() == 1; }));
    EXPECT_EQ(pressed, std::vector<int>{100});
    // Another shortcut, or ours in another program's session, is no press of ours.
    portal.press(QString(), QStringLiteral("something-else"));
    portal.press(kPortalPath + QStringLiteral("/session/other/dwellmark"),
                 QStringLiteral("find-window"));
    portal.press(QString(), QStringLiteral("find-window"));
    ASSERT_TRUE(waitUntil([&] { return pressed.size() >= 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed, (std::vector<int>{100, 100}));

    shortcuts.release();
    EXPECT_TRUE(waitUntil([&] { return portal.record()[2] == record[0]; }))
        << "the session was not closed";
    portal.press(record[0].first(), QStringLiteral("find-window"));
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed.size(), 2u);
}

TEST(PortalShortcuts, NoPortalOrNoShortcutsInterfaceIsAFailedRegistration)
{
    {
        PortalGlobalShortcuts shortcuts;
        EXPECT_FALSE(shortcuts.bind(100));
    }
    StandInPortal settingsOnly(QString(), false);
    ASSERT_TRUE(settingsOnly.up());
    PortalGlobalShortcuts shortcuts;
    EXPECT_FALSE(shortcuts.bind(100));
}

// The portal's answer comes after the registration: a refused session leaves no shortcut.
TEST(PortalShortcuts, RefusedSessionBindsNothing)
{
    StandInPortal portal(QStringLiteral(R"({"refuse": "session"})"));
    ASSERT_TRUE(portal.up());
    PortalGlobalShortcuts shortcuts;
    EXPECT_TRUE(shortcuts.bind(100));
    QThread::msleep(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(shortcuts.sessionHandle(), QString());
    EXPECT_TRUE(portal.record()[1].isEmpty());
}

// The program's path: on a Wayland session the backend's registerHotkey goes to the portal,
// and a press reaches the hotkey handler the main window sets; elsewhere there is no hotkey.
TEST(PortalShortcuts, WaylandSessionBackendRegistersThroughThePortal)
{
    StandInPortal portal;
    ASSERT_TRUE(portal.up());
    NullDesktop notWayland;
    EXPECT_FALSE(notWayland.registerHotkey(0, 100));

    NullDesktop desktop;
    desktop.setSessionFacts(SessionFacts{true, {}});
    std::vector<int> pressed;
    desktop.setHotkeyHandler([&pressed](int id) { pressed.push_back(id); });
    ASSERT_TRUE(desktop.registerHotkey(0, 100));
    ASSERT_TRUE(waitUntil([&] { return !portal.record()[1].isEmpty(); }));
    portal.press(QString(), QStringLiteral("find-window"));
    EXPECT_TRUE(waitUntil([&] { return pressed == std::vector<int>{100}; }));
    desktop.unregisterHotkey(0, 100);
    EXPECT_TRUE(waitUntil([&] { return !portal.record()[2].isEmpty(); }));
}

}  // namespace
