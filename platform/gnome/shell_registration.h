// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace dwellmark::platform::gnome {

// Dwellmark's registration with its GNOME Shell extension, which answers registered
// connections alone and forgets them when the shell restarts (a restart of GNOME Shell on X11,
// a crash): a new owner of the shell's name is registered with again, retried for a while since
// the extension comes up after the shell takes its name. Those later registrations do not wait
// for their answer, so a shell busy starting never holds the program's window.
class ShellRegistration : public QObject {
    Q_OBJECT

public:
    // `registered` runs after each registration made again, so that what the extension keeps
    // for registered callers only (the focus announcements) is asked afresh.
    explicit ShellRegistration(std::function<void()> registered);

    // Registers now, waiting for the answer; false with the reason in `problem` when the
    // extension refuses or does not answer.
    bool registerNow(QString* problem = nullptr);

private:
    void shellOwnerChanged(const QString& newOwner);
    void retry();
    void answered(const QDBusMessage& reply);

    std::function<void()> registered_;
    QDBusServiceWatcher shellWatcher_;
    QTimer retryTimer_;
    int retriesLeft_ = 0;
    // Counts the shell's owners: an answer from a shell that has gone since is dropped.
    quint64 shellGeneration_ = 0;
    bool asking_ = false;
};

}  // namespace dwellmark::platform::gnome
