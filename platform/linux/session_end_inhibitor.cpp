// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/session_end_inhibitor.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

namespace dwellmark::platform {

namespace {

// A hung logind must not freeze the window for long.
constexpr int kCallTimeoutMs = 2000;

QDBusMessage inhibitCall(const QString& reason)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("shutdown") << QStringLiteral("Dwellmark") << reason
         << QStringLiteral("delay");
    return call;
}

// Our own copy of the descriptor, closed on exec so no child keeps logind waiting.
int ownCopy(const QDBusUnixFileDescriptor& fd)
{
    if (!fd.isValid()) return -1;
    return ::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
}

}  // namespace

LogindInhibitor::LogindInhibitor(QObject* parent) : QObject(parent) {}

LogindInhibitor::~LogindInhibitor()
{
    release();
}

bool LogindInhibitor::take(const QString& reason)
{
    if (held()) return true;
    ++generation_;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply =
        bus.call(inhibitCall(reason), QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid()) return false;
    fd_ = ownCopy(reply.value());
    return held();
}

void LogindInhibitor::takeLater(const QString& reason)
{
    if (held()) return;
    const unsigned request = ++generation_;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    auto* watcher =
        new QDBusPendingCallWatcher(bus.asyncCall(inhibitCall(reason), kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, request](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
                if (request != generation_ || held() || !reply.isValid()) return;
                fd_ = ownCopy(reply.value());
            });
}

void LogindInhibitor::release()
{
    ++generation_;
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace dwellmark::platform
