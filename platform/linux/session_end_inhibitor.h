// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

namespace dwellmark::platform {

// systemd-logind's "delay" inhibitor for shutdown. While it is held, a shutdown or reboot
// that logind starts waits (up to logind's own limit) until it is released; logind announces
// the shutdown with PrepareForShutdown(true) first. So the inhibitor is held from start-up on
// and released once the files are written. Without a system bus or logind nothing is held and
// nothing fails.
class LogindInhibitor : public QObject {
    Q_OBJECT
public:
    explicit LogindInhibitor(QObject* parent = nullptr);
    ~LogindInhibitor() override;

    // Takes the inhibitor naming `reason`, waiting for logind's answer; does nothing when one
    // is held already. False when the system offers none.
    bool take(const QString& reason);
    // The same without waiting: the answer is taken when it comes (unless released before).
    void takeLater(const QString& reason);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    // Bumped by every take and release, so that a late answer to an older request is dropped.
    unsigned generation_ = 0;
};

}  // namespace dwellmark::platform
