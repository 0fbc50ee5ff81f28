// SPDX-License-Identifier: GPL-3.0-or-later
// One tracker per data folder: the lock, which no leftover can jam, requests of a later start
// reaching the running one, and a server that a flood of connections or an endless request
// cannot wear out.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/private_files.h"
#include "startup/SingleInstance.h"

namespace {

using Role = SingleInstance::Role;

// Runs a later start in a thread of its own: it blocks until the running instance, served by
// this thread's event loop, answers.
class LaterStart {
public:
    LaterStart(const QString& folder, InstanceRequest request, int patienceMs = 10000)
    {
        thread_.reset(QThread::create([this, folder, request, patienceMs] {
            SingleInstance instance(folder);
            role_ = static_cast<int>(instance.start(request, patienceMs));
        }));
        thread_->start();
    }
    ~LaterStart() { thread_->wait(); }
    bool finished() const { return thread_->isFinished(); }
    Role role() const { return static_cast<Role>(role_.load()); }

private:
    std::unique_ptr<QThread> thread_;
    std::atomic<int> role_{-1};
};

// The pid of a process that has ended (and whose pid nothing reuses within the test).
qint64 endedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    return process.processId() ? process.processId() : 999999;
}

// The peak memory of this process so far, in kB.
qint64 peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// A process of its own that attacks the socket at `path` with plain system calls, as another
// program would, and writes one number to a pipe when it has done its part. It stays until
// release() (or its end), so the connections it holds stay open.
class Attacker {
public:
    enum class Kind { IdleConnections, HugeRequest };

    Attacker(Kind kind, const QString& path, long amount)
    {
        int report[2];
        int release[2];
        if (::pipe(report) != 0 || ::pipe(release) != 0) return;
        const QByteArray socketPath = QFile::encodeName(path);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report[0]);
            ::close(release[1]);
            const long result = kind == Kind::IdleConnections
                                    ? holdIdleConnections(socketPath.constData(), amount)
                                    : sendHugeRequest(socketPath.constData(), amount);
            const ssize_t written = ::write(report[1], &result, sizeof result);
            char byte = 0;
            const ssize_t read = ::read(release[0], &byte, 1);
            ::_exit(written == sizeof result && read >= 0 ? 0 : 1);
        }
        ::close(report[1]);
        ::close(release[0]);
        report_ = report[0];
        release_ = release[1];
    }
    ~Attacker()
    {
        release();
        if (report_ >= 0) ::close(report_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    // Whether it has done its part; the number it reported is then result().
    bool reported()
    {
        if (result_) return true;
        pollfd ready{report_, POLLIN, 0};
        long value = 0;
        if (::poll(&ready, 1, 0) == 1 && ::read(report_, &value, sizeof value) == sizeof value) {
            result_ = value;
        }
        return result_.has_value();
    }
    long result() const { return result_.value_or(-1); }
    void release()
    {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
    }

private:
    static int connectTo(const char* path, bool keepTrying)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
        for (int attempt = 0; attempt < 2000; ++attempt) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                return fd;
            }
            const bool queueFull = errno == EAGAIN;
            ::close(fd);
            if (!queueFull || !keepTrying) return -1;
            ::usleep(5000);  // the server's queue is full: it takes them in its own time
        }
        return -1;
    }

    // Opens `count` connections that send nothing; reports how many could be made.
    static long holdIdleConnections(const char* path, long count)
    {
        rlimit files{};
        ::getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
        long made = 0;
        for (long i = 0; i < count; ++i) {
            if (connectTo(path, true) >= 0) ++made;
        }
        return made;
    }

    // Sends a request that announces `bytes` of text and then sends them; reports how many
    // bytes went out before the server hung up.
    static long sendHugeRequest(const char* path, long bytes)
    {
        const int fd = connectTo(path, true);
        if (fd < 0) return -1;
        const int flags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        const unsigned char header[5] = {
            1, static_cast<unsigned char>(bytes >> 24), static_cast<unsigned char>(bytes >> 16),
            static_cast<unsigned char>(bytes >> 8), static_cast<unsigned char>(bytes)};
        if (::send(fd, header, sizeof header, MSG_NOSIGNAL) != sizeof header) return 0;
        std::vector<char> block(64 * 1024, 'a');
        long sent = 0;
        while (sent < bytes) {
            const ssize_t n = ::send(fd, block.data(), block.size(), MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += n;
        }
        return sent;
    }

    pid_t pid_ = -1;
    int report_ = -1;
    int release_ = -1;
    std::optional<long> result_;
};

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void laterStartsHandTheirRequestToTheRunningOne();
    void requestsBeforeTheWindowExistsAreKept();
    void lockLeftByACrashIsTakenOver();
    void lockOfAProcessThatDiedIsFree();
    void lockFilesThatCannotJamTheStart_data();
    void lockFilesThatCannotJamTheStart();
    void otherFoldersRunTheirOwnTracker();
    void socketNameDependsOnTheFolderNotItsSpelling();
    void socketLivesInAFolderOfTheUsersOwn();
    void squattedTemporaryFolderIsNotUsed();
    void socketOfAnotherUserGetsNothing();
    void idleConnectionsDoNotWearTheServerOut();
    void hugeRequestIsDroppedAtItsHeader();
    void requestsUpToTheLimitAreTaken_data();
    void requestsUpToTheLimitAreTaken();
    void removedSocketIsListenedOnAgain();
    void listeningIsWatchedOnTheProgramsOwnBeat();

private:
    QTemporaryDir runtime_;
    QTemporaryDir temporary_;
};

void SingleInstanceTest::initTestCase()
{
    // A runtime folder and a temporary folder of this test's own: nothing it does can meet
    // another run's tracker, and the squatting cases change nothing outside.
    QVERIFY(runtime_.isValid() && temporary_.isValid());
    QVERIFY(QFile::setPermissions(runtime_.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    qputenv("TMPDIR", QFile::encodeName(temporary_.path()));
    // As on many desktops: the server must hold against more connections than it could open.
    rlimit files{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &files), 0);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 1024);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &files), 0);
}

void SingleInstanceTest::laterStartsHandTheirRequestToTheRunningOne()
{
    QTemporaryDir folder;
    SingleInstance running(folder.path());
    QCOMPARE(running.start({}), Role::Tracker);
    QVERIFY(running.listening());
    QVERIFY(QFile::exists(folder.filePath(SingleInstance::lockFileName())));
    std::vector<InstanceRequest> received;
    running.setRequestHandler([&](const InstanceRequest& r) { received.push_back(r); });

    const std::vector<InstanceRequest> sent = {
        {false, QString()},
        {true, QString()},
        {true, QStringLiteral("Rapport – 2024 | \"quoted\" with\ttab")},
    };
    for (const InstanceRequest& request : sent) {
        LaterStart later(folder.path(), request);
        QTRY_VERIFY(later.finished());
        QCOMPARE(later.role(), Role::Forwarded);
    }
    QCOMPARE(received.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        QCOMPARE(received[i].find, sent[i].find);
        QCOMPARE(received[i].findText, sent[i].findText);
    }
}

void SingleInstanceTest::requestsBeforeTheWindowExistsAreKept()
{
    QTemporaryDir folder;
    SingleInstance running(folder.path());
    QCOMPARE(running.start({}), Role::Tracker);
    {
        LaterStart later(folder.path(), {true, QStringLiteral("early")});
        QTRY_VERIFY(later.finished());
        QCOMPARE(later.role(), Role::Forwarded);
    }
    QStringList received;
    running.setRequestHandler([&](const InstanceRequest& r) { received << r.findText; });
    QCOMPARE(received, QStringList{QStringLiteral("early")});
    // Handed over once only.
    running.setRequestHandler([&](const InstanceRequest& r) { received << r.findText; });
    QCOMPARE(received.size(), 1);
}

void SingleInstanceTest::lockLeftByACrashIsTakenOver()
{
    QTemporaryDir folder;
    QFile lock(folder.filePath(SingleInstance::lockFileName()));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(endedProcessId()) + "\ndwellmark\n" +
               QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();
    SingleInstance probe(folder.path());
    // The crashed run's socket file is still there too.
    QFile socketLeft(probe.socketPaths().value(0));
    QVERIFY(socketLeft.open(QIODevice::WriteOnly));
    socketLeft.close();

    SingleInstance running(folder.path());
    QCOMPARE(running.start({}, 2000), Role::Tracker);
    bool shown = false;
    running.setRequestHandler([&](const InstanceRequest& r) { shown = !r.find; });
    LaterStart later(folder.path(), {});
    QTRY_VERIFY(later.finished());
    QCOMPARE(later.role(), Role::Forwarded);
    QVERIFY(shown);
}

void SingleInstanceTest::lockOfAProcessThatDiedIsFree()
{
    QTemporaryDir folder;
    const std::string lockPath =
        QFile::encodeName(folder.filePath(SingleInstance::lockFileName())).toStdString();
    // Another process holds the lock and never listens, then dies without a word.
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        dwellmark::platform::FileLock lock;
        const char held = lock.tryLock(lockPath) == dwellmark::platform::FileLock::Outcome::Held;
        if (::write(ready[1], &held, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    char held = 0;
    QCOMPARE(::read(ready[0], &held, 1), 1);
    QVERIFY(held);
    {
        LaterStart later(folder.path(), {}, 500);
        QTRY_VERIFY(later.finished());
        QCOMPARE(later.role(), Role::Unanswered);
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // The file is still there, but no process holds it.
    QVERIFY(QFile::exists(folder.filePath(SingleInstance::lockFileName())));
    SingleInstance next(folder.path());
    QCOMPARE(next.start({}, 500), Role::Tracker);
    ::close(ready[0]);
    ::close(ready[1]);
}

void SingleInstanceTest::lockFilesThatCannotJamTheStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("expected");
    // What a power cut, a broken disk or a stray command leaves: each is free to take.
    QTest::newRow("empty") << "empty" << static_cast<int>(Role::Tracker);
    QTest::newRow("random bytes") << "random" << static_cast<int>(Role::Tracker);
    QTest::newRow("an ended process's") << "ended" << static_cast<int>(Role::Tracker);
    QTest::newRow("unreadable") << "unreadable" << static_cast<int>(Role::Tracker);
    // No file a lock can be held on: refused at once, with the path named.
    QTest::newRow("folder") << "folder" << static_cast<int>(Role::Refused);
    QTest::newRow("FIFO") << "fifo" << static_cast<int>(Role::Refused);
    QTest::newRow("symbolic link") << "link" << static_cast<int>(Role::Refused);
}

void SingleInstanceTest::lockFilesThatCannotJamTheStart()
{
    QFETCH(QString, kind);
    QFETCH(int, expected);
    QTemporaryDir folder;
    const QString path = folder.filePath(SingleInstance::lockFileName());
    const QByteArray systemPath = QFile::encodeName(path);
    QFile file(path);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(systemPath.constData(), 0600), 0);
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("elsewhere")), path));
    } else {
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("random")) {
            QByteArray bytes;
            for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 7919 + 13) % 256);
            file.write(bytes);
        } else if (kind == QLatin1String("ended")) {
            file.write(QByteArray::number(endedProcessId()) + "\ndwellmark\nhost\n");
        }
        file.close();
        if (kind == QLatin1String("unreadable")) QVERIFY(file.setPermissions({}));
    }

    SingleInstance instance(folder.path());
    // All the patience of a real start: a jammed lock would use it up and end unanswered.
    const Role role = instance.start({}, 10000);
    QCOMPARE(static_cast<int>(role), expected);
    if (role == Role::Refused) {
        QVERIFY2(instance.problem().contains(path), qPrintable(instance.problem()));
        QVERIFY(!instance.listening());
    } else {
        QVERIFY(instance.listening());
    }
}

void SingleInstanceTest::otherFoldersRunTheirOwnTracker()
{
    QTemporaryDir first;
    QTemporaryDir second;
    SingleInstance a(first.path());
    SingleInstance b(second.path());
    QCOMPARE(a.start({}, 500), Role::Tracker);
    QCOMPARE(b.start({}, 500), Role::Tracker);
}

void SingleInstanceTest::socketNameDependsOnTheFolderNotItsSpelling()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("data/sub")));
    const QString data = root.filePath(QStringLiteral("data"));
    QVERIFY(QFile::link(data, root.filePath(QStringLiteral("link"))));
    const QString name = SingleInstance::serverNameFor(data);
    for (const QString& spelling :
         {data + QLatin1Char('/'), data + QStringLiteral("/sub/.."), data + QStringLiteral("/./"),
          root.filePath(QStringLiteral("link"))}) {
        QCOMPARE(SingleInstance::serverNameFor(spelling), name);
    }
    QVERIFY(SingleInstance::serverNameFor(root.filePath(QStringLiteral("data/sub"))) != name);
}

void SingleInstanceTest::socketLivesInAFolderOfTheUsersOwn()
{
    QTemporaryDir folder;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct Case {
        const char* what;
        QFile::Permissions runtimeRights;  // empty: no runtime folder at all
        QString expectedFolder;
    };
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QString privateTemporary =
        QString::fromStdString(dwellmark::platform::PrivateTemporaryFolder());
    const std::vector<Case> cases = {
        {"private runtime folder", own, runtime_.path()},
        {"runtime folder open to others", own | QFile::ReadOther | QFile::ExeOther,
         privateTemporary},
        {"no runtime folder", {}, privateTemporary},
    };
    for (const Case& c : cases) {
        if (c.runtimeRights) {
            QVERIFY(QFile::setPermissions(runtime_.path(), c.runtimeRights));
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
        {
            SingleInstance running(folder.path());
            QCOMPARE(running.start({}, 500), Role::Tracker);
            QVERIFY2(running.listening(), c.what);
            const QString socket =
                c.expectedFolder + QLatin1Char('/') + SingleInstance::serverNameFor(folder.path());
            QVERIFY2(QFileInfo(socket).exists(), c.what);
            // A later start finds it.
            LaterStart later(folder.path(), {});
            QTRY_VERIFY(later.finished());
            QVERIFY2(later.role() == Role::Forwarded, c.what);
        }
        // The temporary folder of the user's own is made private.
        if (QFileInfo::exists(privateTemporary)) {
            const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup |
                                              QFile::ExeGroup | QFile::ReadOther |
                                              QFile::WriteOther | QFile::ExeOther;
            QCOMPARE(QFileInfo(privateTemporary).permissions() & others, QFile::Permissions());
        }
        qputenv("XDG_RUNTIME_DIR", runtime);
        QVERIFY(QFile::setPermissions(runtime_.path(), own));
    }
}

void SingleInstanceTest::squattedTemporaryFolderIsNotUsed()
{
    // Without a runtime folder, the user's own folder in the temporary folder is where the
    // socket goes; a folder in its place that others may enter (here made by the test, as
    // another user would make one) is not used, and the tracker says so.
    QTemporaryDir folder;
    const QString squatted = QString::fromStdString(dwellmark::platform::PrivateTemporaryFolder());
    QDir(squatted).removeRecursively();
    QVERIFY(QDir().mkdir(squatted));
    QVERIFY(QFile::setPermissions(squatted, QFile::Permissions(0x7777)));
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");

    SingleInstance running(folder.path());
    QCOMPARE(running.start({}, 500), Role::Tracker);
    QVERIFY(!running.listening());
    QStringList notices;
    running.setNoticeHandler([&](const QString& notice) { notices << notice; });
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.first().contains(squatted), qPrintable(notices.first()));
    QVERIFY(QDir(squatted).isEmpty());
    // A later start sends nothing there, and says why at once instead of waiting.
    SingleInstance later(folder.path());
    QCOMPARE(later.start({true, QStringLiteral("secret")}, 10000), Role::Unanswered);
    QVERIFY2(later.problem().contains(squatted), qPrintable(later.problem()));

    qputenv("XDG_RUNTIME_DIR", runtime);
    QVERIFY(QDir(squatted).removeRecursively());
}

void SingleInstanceTest::socketOfAnotherUserGetsNothing()
{
    if (::geteuid() != 0) QSKIP("only root can listen as another user");
    QTemporaryDir folder;
    dwellmark::platform::FileLock lock;
    const QByteArray lockPath = QFile::encodeName(folder.filePath(SingleInstance::lockFileName()));
    QCOMPARE(lock.tryLock(lockPath.toStdString()), dwellmark::platform::FileLock::Outcome::Held);
    const QString path = SingleInstance(folder.path()).socketPaths().value(0);
    // The socket is made where the tracker's would be, but listened on by another user (as if
    // that user had got into the folder): what it hears is reported through a pipe.
    int heard[2];
    QCOMPARE(::pipe(heard), 0);
    const QByteArray socketPath = QFile::encodeName(path);
    const pid_t impostor = ::fork();
    if (impostor == 0) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        long bytes = -1;
        if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0 &&
            ::listen(server, 16) == 0) {
            bytes = 0;
            const ssize_t ready = ::write(heard[1], &bytes, sizeof bytes);
            pollfd waiting{server, POLLIN, 0};
            if (ready == sizeof bytes && ::poll(&waiting, 1, 10000) == 1) {
                const int client = ::accept(server, nullptr, nullptr);
                char buffer[4096];
                pollfd incoming{client, POLLIN, 0};
                while (::poll(&incoming, 1, 2000) == 1) {
                    const ssize_t n = ::read(client, buffer, sizeof buffer);
                    if (n <= 0) break;
                    bytes += n;
                }
            }
        }
        ::_exit(::write(heard[1], &bytes, sizeof bytes) == sizeof bytes ? 0 : 1);
    }
    long listening = -1;
    QCOMPARE(::read(heard[0], &listening, sizeof listening),
             static_cast<ssize_t>(sizeof listening));
    QCOMPARE(listening, 0L);

    SingleInstance later(folder.path());
    QCOMPARE(later.start({true, QStringLiteral("secret words")}, 1500), Role::Unanswered);
    QVERIFY2(later.problem().contains(path), qPrintable(later.problem()));
    long bytes = -1;
    QCOMPARE(::read(heard[0], &bytes, sizeof bytes), static_cast<ssize_t>(sizeof bytes));
    QCOMPARE(bytes, 0L);
    ::waitpid(impostor, nullptr, 0);
    ::close(heard[0]);
    ::close(heard[1]);
}

void SingleInstanceTest::idleConnectionsDoNotWearTheServerOut()
{
    QTemporaryDir folder;
    SingleInstance running(folder.path());
    QCOMPARE(running.start({}), Role::Tracker);
    int shown = 0;
    running.setRequestHandler([&](const InstanceRequest& r) { shown += r.find ? 0 : 1; });
    // More connections than the server could hold open, all silent.
    Attacker attacker(Attacker::Kind::IdleConnections, running.socketPaths().value(0), 1100);
    QTRY_VERIFY_WITH_TIMEOUT(attacker.reported(), 60000);
    QCOMPARE(attacker.result(), 1100L);
    QVERIFY(running.listening());
    // While they are still held open, a later start is answered.
    LaterStart later(folder.path(), {});
    QTRY_VERIFY_WITH_TIMEOUT(later.finished(), 15000);
    QCOMPARE(later.role(), Role::Forwarded);
    QCOMPARE(shown, 1);

    // One that says nothing is closed.
    QLocalSocket silent;
    silent.connectToServer(running.socketPaths().value(0));
    QVERIFY(silent.waitForConnected(1000));
    QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QLocalSocket::UnconnectedState, 10000);
}

void SingleInstanceTest::hugeRequestIsDroppedAtItsHeader()
{
    QTemporaryDir folder;
    SingleInstance running(folder.path());
    QCOMPARE(running.start({}), Role::Tracker);
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    const qint64 peakBefore = peakMemoryKb();
    const long hundredMegabytes = 100L * 1024 * 1024;
    Attacker attacker(Attacker::Kind::HugeRequest, running.socketPaths().value(0),
                      hundredMegabytes);
    QTRY_VERIFY_WITH_TIMEOUT(attacker.reported(), 30000);
    // Cut off long before the end: what went out is what the system's buffers hold.
    QVERIFY2(attacker.result() < 8L * 1024 * 1024, qPrintable(QString::number(attacker.result())));
    const qint64 grown = peakMemoryKb() - peakBefore;
    QVERIFY2(grown < 16 * 1024, qPrintable(QStringLiteral("peak grew by %1 kB").arg(grown)));
    // The loop went on turning, and the next request is taken.
    const int ticksBefore = ticks;
    QTRY_VERIFY(ticks > ticksBefore);
    LaterStart later(folder.path(), {});
    QTRY_VERIFY(later.finished());
    QCOMPARE(later.role(), Role::Forwarded);
}

void SingleInstanceTest::requestsUpToTheLimitAreTaken_data()
{
    QTest::addColumn<int>("characters");
    QTest::addColumn<bool>("taken");
    // UTF-16 text: two bytes a character, after a header of five.
    const int fitting = static_cast<int>((SingleInstance::kMaxRequestBytes - 5) / 2);
    QTest::newRow("a long command line") << 64 * 1024 << true;
    QTest::newRow("the largest that fits") << fitting << true;
    QTest::newRow("one character more") << fitting + 1 << false;
}

void SingleInstanceTest::requestsUpToTheLimitAreTaken()
{
    QFETCH(int, characters);
    QFETCH(bool, taken);
    QTemporaryDir folder;
    SingleInstance running(folder.path());
    QCOMPARE(running.start({}), Role::Tracker);
    QString received;
    running.setRequestHandler([&](const InstanceRequest& r) { received = r.findText; });
    const QString text(characters, QLatin1Char('x'));
    LaterStart later(folder.path(), {true, text}, 1500);
    QTRY_VERIFY_WITH_TIMEOUT(later.finished(), 10000);
    QCOMPARE(later.role() == Role::Forwarded, taken);
    QCOMPARE(received == text, taken);
}

void SingleInstanceTest::removedSocketIsListenedOnAgain()
{
    QTemporaryDir folder;
    SingleInstance running(folder.path());
    QCOMPARE(running.start({}), Role::Tracker);
    // As a cleaner of old files would.
    QVERIFY(QFile::remove(running.socketPaths().value(0)));
    LaterStart later(folder.path(), {}, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(later.finished(), 25000);
    QCOMPARE(later.role(), Role::Forwarded);
}

void SingleInstanceTest::listeningIsWatchedOnTheProgramsOwnBeat()
{
    QTemporaryDir folder;
    SingleInstance running(folder.path());
    QCOMPARE(running.start({}), Role::Tracker);
    QTimer beat;
    beat.start(200);
    running.watchOnBeatsOf(&beat);
    QVERIFY(QFile::remove(running.socketPaths().value(0)));
    // Less patience than the watch's own period: only the beat can listen again in time.
    static_assert(3000 < SingleInstance::kWatchMs);
    LaterStart later(folder.path(), {}, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(later.finished(), 10000);
    QCOMPARE(later.role(), Role::Forwarded);

    // Once the program's beat stops, nothing else wakes the tracker to look.
    beat.stop();
    QVERIFY(QFile::remove(running.socketPaths().value(0)));
    LaterStart unanswered(folder.path(), {}, SingleInstance::kWatchMs + 2000);
    QTRY_VERIFY_WITH_TIMEOUT(unanswered.finished(), SingleInstance::kWatchMs + 10000);
    QCOMPARE(unanswered.role(), Role::Unanswered);
}

QTEST_MAIN(SingleInstanceTest)
#include "test_single_instance.moc"
