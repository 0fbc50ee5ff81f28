// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gnome/mutter_idle.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/linux/screen_lock_watch.h"

namespace dwellmark::platform::gnome {

namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kCorePath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");

}  // namespace

MutterIdle::MutterIdle()
    : monitorWatcher_(kService, QDBusConnection::sessionBus(),
                      QDBusServiceWatcher::WatchForOwnerChange)
{
    // A new shell has a new monitor that knows none of our watches. Their ids are forgotten,
    // not removed: the new monitor may have given the same ids to others.
    connect(&monitorWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                monitorPresent_ = !newOwner.isEmpty();
                idleWatch_ = 0;
                activeWatch_ = 0;
                dropWatches();
                if (armedSeconds_ > 0 && *monitorPresent_) addWatches();
            });
    // The monitor tells the watch's owner alone which of its watches fired.
    QDBusConnection::sessionBus().connect(
        kService, kCorePath, kService, QStringLiteral("WatchFired"), this, SLOT(watchFired(uint)));
}

MutterIdle::~MutterIdle()
{
    QDBusConnection::sessionBus().disconnect(
        kService, kCorePath, kService, QStringLiteral("WatchFired"), this, SLOT(watchFired(uint)));
    dropWatches();
}

std::u16string MutterIdle::unavailableReason() const
{
    if (!monitorPresent_) {
        // Asked of the bus alone, once the option is shown; the owner watch keeps it current.
        QDBusConnection bus = QDBusConnection::sessionBus();
        monitorPresent_ = bus.isConnected() && bus.interface() &&
                          bus.interface()->isServiceRegistered(kService).value();
    }
    if (*monitorPresent_) return {};
    return u"GNOME Shell's idle monitor (org.gnome.Mutter.IdleMonitor) is not on the session "
           u"bus.";
}

void MutterIdle::arm(int seconds)
{
    dropWatches();
    armedSeconds_ = seconds > 0 ? seconds : 0;
    if (armedSeconds_ == 0) {
        lock_.reset();
        return;
    }
    if (!lock_) lock_ = std::make_unique<ScreenLockWatch>();
    addWatches();
}

bool MutterIdle::isAway() const
{
    if (armedSeconds_ == 0) return false;
    return idle_ || (lock_ && lock_->locked());
}

void MutterIdle::addWatches()
{
    call(QStringLiteral("AddIdleWatch"),
         {QVariant::fromValue(static_cast<qulonglong>(armedSeconds_) * 1000U)},
         &MutterIdle::idleWatchAdded);
}

void MutterIdle::dropWatches()
{
    ++generation_;
    idle_ = false;
    for (std::uint32_t* watch : {&idleWatch_, &activeWatch_}) {
        removeWatch(*watch);
        *watch = 0;
    }
}

void MutterIdle::removeWatch(std::uint32_t id)
{
    if (id == 0) return;
    QDBusConnection::sessionBus().asyncCall(
        QDBusMessage::createMethodCall(kService, kCorePath, kService, QStringLiteral("RemoveWatch"))
        << static_cast<uint>(id));
}

void MutterIdle::call(const QString& method, const QVariantList& arguments,
                      void (MutterIdle::*answered)(QDBusPendingCallWatcher&))
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kCorePath, kService, method);
    message.setArguments(arguments);
    auto* reply =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this,
            [this, answered, generation = generation_](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (generation == generation_) (this->*answered)(*finished);
            });
}

void MutterIdle::idleWatchAdded(QDBusPendingCallWatcher& reply)
{
    const QDBusPendingReply<uint> id = reply;
    if (id.isError()) return;
    idleWatch_ = id.value();
    // Already idle for longer than the armed time: the watch would wait for the next idle span.
    askIdleTime(&MutterIdle::idleTimeAfterArming);
}

void MutterIdle::askIdleTime(void (MutterIdle::*then)(std::uint64_t))
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kCorePath, kService,
                                                          QStringLiteral("GetIdletime"));
    auto* reply =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this,
            [this, then, generation = generation_](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<qulonglong> idleMs = *finished;
                if (generation == generation_ && !idleMs.isError()) (this->*then)(idleMs.value());
            });
}

void MutterIdle::idleTimeAfterArming(std::uint64_t idleMs)
{
    if (idleMs >= static_cast<std::uint64_t>(armedSeconds_) * 1000U) becameIdle();
}

void MutterIdle::watchFired(uint id)
{
    if (id == 0) return;
    if (id == idleWatch_) {
        becameIdle();
    } else if (id == activeWatch_) {
        // The monitor drops a user-active watch once it fired.
        activeWatch_ = 0;
        idle_ = false;
    }
}

void MutterIdle::becameIdle()
{
    if (idle_) return;
    idle_ = true;
    call(QStringLiteral("AddUserActiveWatch"), {}, &MutterIdle::activeWatchAdded);
}

void MutterIdle::activeWatchAdded(QDBusPendingCallWatcher& reply)
{
    const QDBusPendingReply<uint> id = reply;
    if (id.isError()) {
        // Without a watch for the next input, away would never end.
        idle_ = false;
        return;
    }
    activeWatch_ = id.value();
    // Input between the idle signal and this watch would otherwise go unseen until the next.
    askIdleTime(&MutterIdle::idleTimeAfterIdle);
}

void MutterIdle::idleTimeAfterIdle(std::uint64_t idleMs)
{
    if (!idle_ || activeWatch_ == 0) return;
    if (idleMs >= static_cast<std::uint64_t>(armedSeconds_) * 1000U) return;
    idle_ = false;
    removeWatch(activeWatch_);
    activeWatch_ = 0;
}

}  // namespace dwellmark::platform::gnome
