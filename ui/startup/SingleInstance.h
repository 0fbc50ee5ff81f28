// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/private_files.h"

class QLocalServer;
class QLocalSocket;
class QTimer;

// What a later start asks of the running Dwellmark: show its window, or that and the find box
// ready with `findText` in it.
struct InstanceRequest {
    bool find = false;
    QString findText;
};

// One tracker per data folder. The first start locks the folder with a lock file in it, so
// that no second copy writes the same files, and listens on a local socket named after the
// folder in a folder of the user's own. A later start hands its request over that socket and
// ends. Only the user's own processes are listened to or talked to.
class SingleInstance : public QObject {
public:
    enum class Role {
        Tracker,     // this start holds the folder and runs the tracker
        Forwarded,   // the running Dwellmark took the request: this start ends
        Unanswered,  // the folder is locked, but its owner did not answer in time
        Refused,     // the lock file is one no start can use: problem() says why
    };

    // `dataFolder` must exist.
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the tracker for the folder or hands `request` to the one running. `patienceMs`
    // bounds the wait for a running one that is still starting or just ending.
    Role start(const InstanceRequest& request, int patienceMs = 10000);
    // Why the start was refused, or what kept it from reaching the running one; empty if
    // nothing did.
    QString problem() const { return problem_; }

    // Requests of later starts go to `handler`; those that came before it was set are handed
    // over at once, so none is lost while the window is still being built.
    void setRequestHandler(std::function<void(const InstanceRequest&)> handler);
    // When the tracker cannot listen (now or later), `handler` gets a notice for the user, as
    // it does at once for a notice from before it was set.
    void setNoticeHandler(std::function<void(const QString&)> handler);
    bool listening() const;
    // The tracker makes sure it still listens at every timeout of `beat`, a timer the program
    // runs anyway, instead of on a timer of its own: every wake-up of an idle program costs
    // CPU time, under Wine a few milliseconds. `beat` must come at least every kWatchMs and
    // live as long as the tracker listens.
    void watchOnBeatsOf(QTimer* beat);

    static QString lockFileName();
    // The socket name for a data folder: the same folder gives the same name, however it is
    // reached (another spelling, a link, a bind mount).
    static QString serverNameFor(const QString& dataFolder);
    // Where a later start looks for the socket, best first: the private runtime folder, then
    // the user's own folder in the temporary folder.
    QStringList socketPaths() const;

    // Limits of the server: a connection that sends nothing for a second is closed, only a few
    // are served at a time, and a request longer than a command line can be is dropped.
    static constexpr int kIdleMs = 1000;
    static constexpr int kMaxConnections = 4;
    static constexpr qint64 kMaxRequestBytes = 1 << 20;
    // How often the tracker makes sure it still listens where later starts look.
    static constexpr int kWatchMs = 5000;

private:
    bool listen();
    void keepListening();
    void acceptConnections();
    void serve(QLocalSocket* socket);
    void deliver(const InstanceRequest& request);
    void notify(const QString& notice);

    QString dataFolder_;
    QString serverName_;
    QString problem_;
    dwellmark::platform::FileLock lock_;
    QLocalServer* server_ = nullptr;
    QString socketPath_;
    QString socketIdentity_;
    QTimer* watch_ = nullptr;
    bool watchedOnBeats_ = false;
    bool notListeningSaid_ = false;
    int connections_ = 0;
    std::function<void(const InstanceRequest&)> handler_;
    std::vector<InstanceRequest> pending_;
    std::function<void(const QString&)> noticeHandler_;
    QStringList pendingNotices_;
};
