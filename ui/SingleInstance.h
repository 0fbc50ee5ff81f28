// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// What a later start asks of the running Dwellmark: show its window, or that and the find box
// ready with `findText` in it.
struct InstanceRequest {
    bool find = false;
    QString findText;
};

// One tracker per data folder. The first start locks the folder with a lock file in it, so
// that no second copy writes the same files (a lock left by a run that crashed is taken
// over), and listens on a local socket named from the folder. A later start hands its request
// over that socket and ends.
class SingleInstance : public QObject {
public:
    enum class Role {
        Tracker,     // this start holds the folder and runs the tracker
        Forwarded,   // the running Dwellmark took the request: this start ends
        Unanswered,  // the folder is locked, but its owner did not answer in time
    };

    // `dataFolder` must exist.
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the tracker for the folder or hands `request` to the one running. `patienceMs`
    // bounds the wait for a running one that is still starting or just ending.
    Role start(const InstanceRequest& request, int patienceMs = 10000);

    // Requests of later starts go to `handler`; those that came before it was set are handed
    // over at once, so none is lost while the window is still being built.
    void setRequestHandler(std::function<void(const InstanceRequest&)> handler);

    static QString lockFileName();
    // The socket name for a data folder: the same folder gives the same name, however it
    // was written.
    static QString serverNameFor(const QString& dataFolder);

private:
    bool tryLock();
    bool listen(bool removeStale);
    void acceptConnections();
    void readRequest(QLocalSocket* socket);
    void deliver(const InstanceRequest& request);

    QString dataFolder_;
    QString serverName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    std::function<void(const InstanceRequest&)> handler_;
    std::vector<InstanceRequest> pending_;
};
