// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <optional>

#include "OsPath.h"

namespace platform = dwellmark::platform;

namespace {

constexpr char kAccepted = 'k';
constexpr int kConnectMs = 500;
constexpr int kRetryMs = 100;
// A request that keeps trickling in is dropped after this long all the same.
constexpr int kWholeRequestMs = 5000;
constexpr qint64 kSocketBufferBytes = 64 * 1024;
constexpr auto kStreamVersion = QDataStream::Qt_6_0;
// A request as the stream writes it: the find flag (one byte), the text's length in bytes
// (four, all ones for no text), the text in UTF-16.
constexpr qint64 kHeaderBytes = 5;
constexpr quint32 kNoText = 0xffffffffU;

QString localPath(const std::string& path)
{
    return qtPath(path);
}

std::string systemPath(const QString& path)
{
    return osPath(path);
}

bool fromThisUser(const QLocalSocket& socket)
{
    return platform::PeerUserId(static_cast<std::intptr_t>(socket.socketDescriptor())) ==
           platform::CurrentUserId();
}

enum class Handed { Taken, NoAnswer, Impostor };

// Hands `request` to the Dwellmark listening at `path`. The reply may take a while: the window
// may still be loading a long history.
Handed sendRequest(const QString& path, const InstanceRequest& request, int replyMs)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectMs)) return Handed::NoAnswer;
    // The text may be anything the user typed: it goes to no one but the user's own process.
    if (!fromThisUser(socket)) {
        socket.abort();
        return Handed::Impostor;
    }
    // The start the user just made may hand the front to the running copy; the running copy,
    // in the background, may not take it by itself.
    (void)platform::LetPeerComeForward(static_cast<std::intptr_t>(socket.socketDescriptor()));
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << request.find << request.findText;
    socket.write(message);
    if (!socket.waitForBytesWritten(kConnectMs)) return Handed::NoAnswer;
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(replyMs)) return Handed::NoAnswer;
    }
    char reply = 0;
    return socket.getChar(&reply) && reply == kAccepted ? Handed::Taken : Handed::NoAnswer;
}

// The size of the whole request once its header is in `buffer`; none while it is not.
std::optional<qint64> requestSize(const QByteArray& buffer)
{
    if (buffer.size() < kHeaderBytes) return std::nullopt;
    const quint32 textBytes = qFromBigEndian<quint32>(buffer.constData() + 1);
    if (textBytes == kNoText) return kHeaderBytes;
    // UTF-16 comes in pairs of bytes; anything else is no request.
    if (textBytes % 2 != 0) return SingleInstance::kMaxRequestBytes + 1;
    return kHeaderBytes + static_cast<qint64>(textBytes);
}

}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), dataFolder_(dataFolder), serverName_(serverNameFor(dataFolder))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFileName()
{
    return QStringLiteral("dwellmark.lock");
}

QString SingleInstance::serverNameFor(const QString& dataFolder)
{
    // The folder's identity on the system, not its path: two paths to one folder (a bind
    // mount) must find the same tracker.
    QByteArray key;
    if (const auto identity = platform::FileIdentity(systemPath(dataFolder))) {
        key = QByteArray::fromStdString(*identity);
    } else {
        QString folder = QFileInfo(dataFolder).canonicalFilePath();
        if (folder.isEmpty()) folder = QDir::cleanPath(QDir(dataFolder).absolutePath());
        key = folder.toUtf8();
    }
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
    return QStringLiteral("dwellmark-") + QString::fromLatin1(hash.left(32));
}

QStringList SingleInstance::socketPaths() const
{
    QStringList paths;
    const std::string runtime = platform::PrivateRuntimeFolder();
    if (!runtime.empty()) paths << localPath(runtime) + QLatin1Char('/') + serverName_;
    const std::string temporary = platform::PrivateTemporaryFolder();
    if (platform::PrivateFolderProblem(temporary, false).empty()) {
        paths << localPath(temporary) + QLatin1Char('/') + serverName_;
    }
    return paths;
}

SingleInstance::Role SingleInstance::start(const InstanceRequest& request, int patienceMs)
{
    const QDeadlineTimer deadline(patienceMs);
    problem_.clear();
    const std::string lockPath = systemPath(QDir(dataFolder_).filePath(lockFileName()));
    for (;;) {
        const platform::FileLock::Outcome outcome = lock_.tryLock(lockPath);
        if (outcome == platform::FileLock::Outcome::Held) {
            listen();
            return Role::Tracker;
        }
        if (outcome == platform::FileLock::Outcome::Refused) {
            problem_ = QString::fromLocal8Bit(lock_.problem());
            return Role::Refused;
        }
        const QStringList paths = socketPaths();
        const int replyMs = outcome == platform::FileLock::Outcome::Unavailable
                                ? patienceMs
                                : static_cast<int>(deadline.remainingTime());
        for (const QString& path : paths) {
            switch (sendRequest(path, request, replyMs)) {
                case Handed::Taken:
                    return Role::Forwarded;
                case Handed::Impostor:
                    problem_ =
                        QStringLiteral("\"%1\" belongs to another user; nothing was sent to it")
                            .arg(path);
                    break;
                case Handed::NoAnswer:
                    break;
            }
        }
        if (outcome == platform::FileLock::Outcome::Unavailable) {
            // A folder where no lock file can be made cannot be written either; the tracker
            // there says so at start. It still takes requests, and passes them on to one that
            // runs already.
            listen();
            return Role::Tracker;
        }
        if (paths.isEmpty()) {
            // No folder where the running one could listen: waiting would not change that.
            problem_ = QString::fromLocal8Bit(
                platform::PrivateFolderProblem(platform::PrivateTemporaryFolder(), false));
            return Role::Unanswered;
        }
        // The owner is still starting (not listening yet) or ending (lock not yet free).
        if (deadline.hasExpired()) return Role::Unanswered;
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstance::listening() const
{
    return server_ && server_->isListening();
}

bool SingleInstance::listen()
{
    if (!watch_ && !watchedOnBeats_) {
        // Listening can end under the tracker (Qt closes a server whose accept fails, a
        // cleaner removes the socket file): it listens again.
        watch_ = new QTimer(this);
        watch_->setTimerType(Qt::VeryCoarseTimer);
        watch_->setInterval(kWatchMs);
        connect(watch_, &QTimer::timeout, this, &SingleInstance::keepListening);
        watch_->start();
    }
    delete server_;
    server_ = nullptr;
    QString folder;
    QString problem;
    const std::string runtime = platform::PrivateRuntimeFolder();
    if (!runtime.empty()) {
        folder = localPath(runtime);
    } else {
        const std::string temporary = platform::PrivateTemporaryFolder();
        problem = QString::fromLocal8Bit(platform::PrivateFolderProblem(temporary, true));
        if (problem.isEmpty()) folder = localPath(temporary);
    }
    if (!folder.isEmpty()) {
        socketPath_ = folder + QLatin1Char('/') + serverName_;
        // Holding the lock makes a socket left behind by a crashed run ours to replace.
        // Without it (a read-only data folder) only one that no one answers on is.
        if (lock_.held()) {
            QLocalServer::removeServer(socketPath_);
        } else {
            QLocalSocket probe;
            probe.connectToServer(socketPath_);
            if (!probe.waitForConnected(kConnectMs)) QLocalServer::removeServer(socketPath_);
        }
        server_ = new QLocalServer(this);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
        if (server_->listen(socketPath_)) {
            socketIdentity_ = QString::fromStdString(
                platform::FileIdentity(systemPath(socketPath_)).value_or(""));
            notListeningSaid_ = false;
            return true;
        }
        problem =
            QStringLiteral("cannot listen on \"%1\": %2").arg(socketPath_, server_->errorString());
        delete server_;
        server_ = nullptr;
    }
    // Said once when listening fails, not again at every try after that.
    if (!notListeningSaid_) {
        notify(QStringLiteral("A second start of Dwellmark cannot reach this one (%1); tracking "
                              "goes on.")
                   .arg(problem));
        notListeningSaid_ = true;
    }
    return false;
}

void SingleInstance::watchOnBeatsOf(QTimer* beat)
{
    delete watch_;
    watch_ = nullptr;
    watchedOnBeats_ = true;
    connect(beat, &QTimer::timeout, this, &SingleInstance::keepListening);
}

void SingleInstance::keepListening()
{
    if (listening() &&
        QString::fromStdString(platform::FileIdentity(systemPath(socketPath_)).value_or("")) ==
            socketIdentity_) {
        return;
    }
    listen();
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) serve(socket);
}

void SingleInstance::serve(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Only a few at a time, and only the user's own: a flood of idle connections or another
    // user's process can neither take every file handle nor wait in line for the others.
    if (connections_ >= kMaxConnections || !fromThisUser(*socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++connections_;
    connect(socket, &QObject::destroyed, this, [this] { --connections_; });
    socket->setReadBufferSize(kSocketBufferBytes);

    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    idle->start(kIdleMs);
    const QDeadlineTimer whole(kWholeRequestMs);

    // The request is gathered once into one buffer; its header says how long it is, so each
    // read only appends and nothing is parsed twice.
    auto buffer = std::make_shared<QByteArray>();
    const auto read = [this, socket, idle, whole, buffer] {
        if (!idle->isActive()) return;  // answered or dropped already
        for (;;) {
            const std::optional<qint64> size = requestSize(*buffer);
            if (size && *size > kMaxRequestBytes) {
                idle->stop();
                socket->abort();
                socket->deleteLater();
                return;
            }
            const qint64 wanted = size.value_or(kHeaderBytes) - buffer->size();
            if (wanted == 0) break;
            if (size && buffer->capacity() < *size) buffer->reserve(*size);
            const QByteArray part = socket->read(wanted);
            if (part.isEmpty()) {
                // More is on its way: a second more, within the limit for the whole request.
                if (!whole.hasExpired()) idle->start(kIdleMs);
                return;
            }
            buffer->append(part);
        }
        idle->stop();
        QDataStream in(*buffer);
        in.setVersion(kStreamVersion);
        InstanceRequest request;
        in >> request.find >> request.findText;
        socket->putChar(kAccepted);
        socket->flush();
        socket->disconnectFromServer();
        deliver(request);
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    if (socket->bytesAvailable() > 0) read();
}

void SingleInstance::setRequestHandler(std::function<void(const InstanceRequest&)> handler)
{
    handler_ = std::move(handler);
    std::vector<InstanceRequest> waiting;
    waiting.swap(pending_);
    for (const InstanceRequest& request : waiting) deliver(request);
}

void SingleInstance::setNoticeHandler(std::function<void(const QString&)> handler)
{
    noticeHandler_ = std::move(handler);
    QStringList waiting;
    waiting.swap(pendingNotices_);
    for (const QString& notice : waiting) notify(notice);
}

void SingleInstance::deliver(const InstanceRequest& request)
{
    if (handler_) {
        handler_(request);
    } else {
        pending_.push_back(request);
    }
}

void SingleInstance::notify(const QString& notice)
{
    if (noticeHandler_) {
        noticeHandler_(notice);
    } else {
        pendingNotices_ << notice;
    }
}
