// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "platform/system_services.h"

namespace dwellmark::platform {

class LogindInhibitor;
class TerminationSignals;

// The ways a Linux desktop asks a program to end, brought to one handler (critical is always
// false here: each of them leaves time to save):
// - the X session manager's request to save (logout), through Qt's commitDataRequest; the
//   session may still be cancelled, so the program goes on;
// - systemd-logind's PrepareForShutdown(true) before a shutdown or reboot, while the delay
//   inhibitor that this object holds from its creation keeps the shutdown waiting; a
//   cancelled shutdown, PrepareForShutdown(false), takes the inhibitor again;
// - SIGTERM or SIGHUP, after which the program ends.
// Each request runs the handler once; a request that comes while the handler runs is dropped.
class SessionEndSources : public QObject, public SessionEndListener {
    Q_OBJECT
public:
    using Handler = std::function<void(bool critical)>;

    explicit SessionEndSources(Handler handler, QObject* parent = nullptr);
    ~SessionEndSources() override;

    // The handler's own bracket around its saving: holds logind's delay inhibitor (if it is
    // not held already) and lets it go.
    void beginShutdownBlock(const std::u16string& reason) override;
    void endShutdownBlock() override;

private slots:
    void onPrepareForShutdown(bool starting);

private:
    void runHandler();
    void onTerminationSignal();

    Handler handler_;
    LogindInhibitor* inhibitor_;
    TerminationSignals* signals_;
    bool running_ = false;
};

}  // namespace dwellmark::platform
