// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gnome/mutter_idle.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include "platform/screen_lock_watch.h"

namespace dwellmark::platform::gnome {

namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kCorePath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
// Asked every tick while the option is on: a shell that hangs must not hold the window long.
constexpr int kCallTimeoutMs = 500;

}  // namespace

MutterIdle::MutterIdle()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    monitor_ = bus.isConnected() && bus.interface() &&
               bus.interface()->isServiceRegistered(kService).value();
}

MutterIdle::~MutterIdle() = default;

std::u16string MutterIdle::unavailableReason() const
{
    if (monitor_) return {};
    return u"GNOME Shell's idle monitor (org.gnome.Mutter.IdleMonitor) is not on the session "
           u"bus.";
}

void MutterIdle::arm(int seconds)
{
    armed_ = seconds > 0 ? seconds : 0;
    if (armed_ == 0)
        lock_.reset();
    else if (!lock_)
        lock_ = std::make_unique<ScreenLockWatch>();
}

bool MutterIdle::isAway()
{
    if (armed_ == 0) return false;
    if (lock_ && lock_->locked()) return true;
    if (!monitor_) return false;
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kCorePath, kService,
                                                             QStringLiteral("GetIdletime"));
    const QDBusReply<qulonglong> idleMs =
        QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
    return idleMs.isValid() && idleMs.value() >= static_cast<qulonglong>(armed_) * 1000U;
}

}  // namespace dwellmark::platform::gnome
