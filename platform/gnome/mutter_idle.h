// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QDBusPendingCallWatcher;

namespace dwellmark::platform {

class ScreenLockWatch;

namespace gnome {

// Time away from the keyboard on GNOME Shell, from Mutter's idle monitor on the session bus: a
// watch that fires after the armed time without input, then one that fires at the next input;
// the lock from logind or the screen saver. Every call goes out without waiting for its answer,
// and the answers and the watches' signals are taken as they come: neither the backend's start
// nor a tick waits for the shell, whose answers to the extension's callers must not queue
// behind ours.
class MutterIdle : public QObject {
    Q_OBJECT

public:
    MutterIdle();
    ~MutterIdle() override;

    std::u16string unavailableReason() const;
    // Watches for `seconds` without input from now on; 0 stops watching.
    void arm(int seconds);
    // While armed: the monitor said idle and no input came since, or the screen is locked.
    bool isAway() const;

private slots:
    void watchFired(uint id);

private:
    void addWatches();
    void dropWatches();
    void removeWatch(std::uint32_t id);
    void becameIdle();
    // Asks for the time since the last input; `then` gets it unless the monitor was armed anew.
    void askIdleTime(void (MutterIdle::*then)(std::uint64_t));
    void idleTimeAfterArming(std::uint64_t idleMs);
    void idleTimeAfterIdle(std::uint64_t idleMs);
    // Calls `method` of the monitor; `answered` gets the reply unless the monitor was armed anew
    // in between.
    void call(const QString& method, const QVariantList& arguments,
              void (MutterIdle::*answered)(QDBusPendingCallWatcher&));
    void idleWatchAdded(QDBusPendingCallWatcher& reply);
    void activeWatchAdded(QDBusPendingCallWatcher& reply);

    mutable std::optional<bool> monitorPresent_;
    QDBusServiceWatcher monitorWatcher_;
    std::unique_ptr<ScreenLockWatch> lock_;
    int armedSeconds_ = 0;
    // Answers to calls made before the last arm() (or before the monitor changed) are stale.
    std::uint64_t generation_ = 0;
    std::uint32_t idleWatch_ = 0;
    std::uint32_t activeWatch_ = 0;
    bool idle_ = false;
};

}  // namespace gnome
}  // namespace dwellmark::platform
