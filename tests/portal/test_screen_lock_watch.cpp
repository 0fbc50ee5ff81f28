// SPDX-License-Identifier: GPL-3.0-or-later
// The screen lock from org.freedesktop.ScreenSaver, against a python3-dbusmock stand-in on a
// private session bus: the state at start, then each ActiveChanged signal.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/linux/screen_lock_watch.h"

namespace {

using dwellmark::platform::ScreenLockWatch;

const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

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

bool registered()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kScreenSaver).value();
}

bool callMock(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaver, kPath, kMock, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
}

bool emitActiveChanged(bool active)
{
    return callMock(QStringLiteral("EmitSignal"),
                    {kScreenSaver, QStringLiteral("ActiveChanged"), QStringLiteral("b"),
                     QVariant::fromValue(QVariantList{active})});
}

TEST(ScreenLockWatch, FollowsTheScreenSaver)
{
    {
        // No screen saver on the bus: unlocked, and nothing waits for one.
        const ScreenLockWatch watch;
        EXPECT_FALSE(watch.locked());
    }

    QProcess mock;
    mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mock.setStandardOutputFile(QProcess::nullDevice());
    mock.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-m"), QStringLiteral("dbusmock"), kScreenSaver, kPath, kScreenSaver});
    ASSERT_TRUE(waitUntil(registered)) << "the stand-in screen saver did not start";
    ASSERT_TRUE(
        callMock(QStringLiteral("AddMethod"), {kScreenSaver, QStringLiteral("GetActive"), QString(),
                                               QStringLiteral("b"), QStringLiteral("ret = True")}));

    {
        // Locked already when the watch starts.
        const ScreenLockWatch watch;
        EXPECT_TRUE(watch.locked());
        ASSERT_TRUE(emitActiveChanged(false));
        EXPECT_TRUE(waitUntil([&] { return !watch.locked(); }));
        ASSERT_TRUE(emitActiveChanged(true));
        EXPECT_TRUE(waitUntil([&] { return watch.locked(); }));
    }

    mock.terminate();
    mock.waitForFinished();
}

}  // namespace
