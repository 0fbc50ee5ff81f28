// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

namespace dwellmark::platform {

// SIGTERM and SIGHUP (what a logout, systemctl or a closing terminal sends) as a Qt signal on
// the UI thread. The signal handler only writes the signal's number into a pipe; a socket
// notifier reads it back in the event loop, where anything may be done. One instance at a
// time; destroying it gives both signals their default action again.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Until this is called, a signal ends the program at once by its default action, without
    // reaching the event loop: during start-up nothing has been gathered that a save could
    // keep, and a request to end must not wait until (or be lost before) the loop runs. The
    // program calls it from its first turn of the main event loop.
    static void eventLoopRuns();

signals:
    void received(int signalNumber);

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace dwellmark::platform
