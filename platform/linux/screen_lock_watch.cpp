// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/screen_lock_watch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QVariantMap>

#include <unistd.h>

namespace dwellmark::platform {

namespace {

const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
// Asked once, when the away option is turned on: a bus that does not answer soon must not
// hold the window.
constexpr int kCallTimeoutMs = 1000;

}  // namespace

ScreenLockWatch::ScreenLockWatch(QObject* parent) : QObject(parent)
{
    watchLogind();
    watchScreenSaver();
}

ScreenLockWatch::~ScreenLockWatch() = default;

void ScreenLockWatch::watchLogind()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    // The session this process belongs to; a process outside any session (a test under a
    // service manager) has none, and logind answers with an error.
    QDBusMessage bySession = QDBusMessage::createMethodCall(
        kLogin1, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"));
    bySession << static_cast<quint32>(::getpid());
    const QDBusReply<QDBusObjectPath> session = bus.call(bySession, QDBus::Block, kCallTimeoutMs);
    if (!session.isValid()) return;
    sessionPath_ = session.value().path();

    bus.connect(kLogin1, sessionPath_, kProperties, QStringLiteral("PropertiesChanged"), this,
                SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
    QDBusMessage get =
        QDBusMessage::createMethodCall(kLogin1, sessionPath_, kProperties, QStringLiteral("Get"));
    get << kSessionInterface << QStringLiteral("LockedHint");
    const QDBusReply<QDBusVariant> hint = bus.call(get, QDBus::Block, kCallTimeoutMs);
    if (hint.isValid()) logindLocked_ = hint.value().variant().toBool();
}

void ScreenLockWatch::watchScreenSaver()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.connect(kScreenSaver, kScreenSaverPath, kScreenSaver, QStringLiteral("ActiveChanged"), this,
                SLOT(onScreenSaverActiveChanged(bool)));
    // Asking a name no one owns would start a service by activation, or wait for nothing.
    if (!bus.interface() || !bus.interface()->isServiceRegistered(kScreenSaver)) return;
    const QDBusMessage get = QDBusMessage::createMethodCall(
        kScreenSaver, kScreenSaverPath, kScreenSaver, QStringLiteral("GetActive"));
    const QDBusReply<bool> active = bus.call(get, QDBus::Block, kCallTimeoutMs);
    if (active.isValid()) screenSaverActive_ = active.value();
}

void ScreenLockWatch::onSessionPropertiesChanged(const QString& interfaceName,
                                                 const QVariantMap& changed, const QStringList&)
{
    if (interfaceName != kSessionInterface) return;
    const auto hint = changed.constFind(QStringLiteral("LockedHint"));
    if (hint != changed.constEnd()) logindLocked_ = hint->toBool();
}

void ScreenLockWatch::onScreenSaverActiveChanged(bool active)
{
    screenSaverActive_ = active;
}

}  // namespace dwellmark::platform
