// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

namespace {

constexpr char kAccepted = 'k';
constexpr int kConnectMs = 500;
constexpr int kRetryMs = 100;
constexpr auto kStreamVersion = QDataStream::Qt_6_0;

// Hands `request` to the Dwellmark listening on `serverName`; true when it took it. The reply
// may take a while: the window may still be loading a long history.
bool sendRequest(const QString& serverName, const InstanceRequest& request, int replyMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(kConnectMs)) return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << request.find << request.findText;
    socket.write(message);
    if (!socket.waitForBytesWritten(kConnectMs)) return false;
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(replyMs)) return false;
    }
    char reply = 0;
    return socket.getChar(&reply) && reply == kAccepted;
}

}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent),
      dataFolder_(dataFolder),
      serverName_(serverNameFor(dataFolder)),
      lock_(std::make_unique<QLockFile>(QDir(dataFolder).filePath(lockFileName())))
{
    // A tracker runs all day: only a lock whose process is gone is stale, never an old one.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFileName()
{
    return QStringLiteral("dwellmark.lock");
}

QString SingleInstance::serverNameFor(const QString& dataFolder)
{
    QString folder = QFileInfo(dataFolder).canonicalFilePath();
    if (folder.isEmpty()) folder = QDir::cleanPath(QDir(dataFolder).absolutePath());
    // The user id keeps users who share a temporary folder apart.
    const QByteArray key = QByteArray::number(::getuid()) + '\n' + folder.toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
    return QStringLiteral("dwellmark-") + QString::fromLatin1(hash.left(32));
}

SingleInstance::Role SingleInstance::start(const InstanceRequest& request, int patienceMs)
{
    const QDeadlineTimer deadline(patienceMs);
    for (;;) {
        if (tryLock()) {
            listen(true);
            return Role::Tracker;
        }
        if (lock_->error() != QLockFile::LockFailedError) {
            // A folder where no lock file can be made cannot be written either; the tracker
            // there says so at start. It still takes requests, and passes them on to one that
            // runs already.
            if (sendRequest(serverName_, request, patienceMs)) return Role::Forwarded;
            listen(false);
            return Role::Tracker;
        }
        if (sendRequest(serverName_, request, static_cast<int>(deadline.remainingTime()))) {
            return Role::Forwarded;
        }
        // The owner is still starting (not listening yet) or ending (lock not yet free).
        if (deadline.hasExpired()) return Role::Unanswered;
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstance::tryLock()
{
    // The lock file records the application name, and QLockFile takes a lock whose owner runs
    // a program file of another name for one left by a crash. Recording the program file's
    // own name, not the name it was started by (a link) or calls itself, keeps a live owner
    // recognised.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    const bool locked = lock_->tryLock(0);
    QCoreApplication::setApplicationName(name);
    return locked;
}

bool SingleInstance::listen(bool removeStale)
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock makes a socket left behind by a crashed run ours to replace.
    if (removeStale) QLocalServer::removeServer(serverName_);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return server_->listen(serverName_);
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        if (socket->bytesAvailable() > 0) readRequest(socket);
    }
}

void SingleInstance::readRequest(QLocalSocket* socket)
{
    QDataStream in(socket);
    in.setVersion(kStreamVersion);
    in.startTransaction();
    InstanceRequest request;
    in >> request.find >> request.findText;
    if (!in.commitTransaction()) return;  // the rest is still on its way
    socket->putChar(kAccepted);
    socket->flush();
    socket->disconnectFromServer();
    deliver(request);
}

void SingleInstance::setRequestHandler(std::function<void(const InstanceRequest&)> handler)
{
    handler_ = std::move(handler);
    std::vector<InstanceRequest> waiting;
    waiting.swap(pending_);
    for (const InstanceRequest& request : waiting) deliver(request);
}

void SingleInstance::deliver(const InstanceRequest& request)
{
    if (handler_) {
        handler_(request);
    } else {
        pending_.push_back(request);
    }
}
