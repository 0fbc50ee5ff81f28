// SPDX-License-Identifier: GPL-3.0-or-later
// One tracker per data folder: the lock, taking over a lock left by a crash, and requests of a
// later start reaching the running one.
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

#include "SingleInstance.h"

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

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void laterStartsHandTheirRequestToTheRunningOne();
    void requestsBeforeTheWindowExistsAreKept();
    void lockLeftByACrashIsTakenOver();
    void lockedFolderWhoseOwnerDoesNotAnswerEndsTheLaterStart();
    void otherFoldersRunTheirOwnTracker();
    void socketNameDependsOnTheFolderNotItsSpelling();
};

void SingleInstanceTest::laterStartsHandTheirRequestToTheRunningOne()
{
    // Named as the program names itself, unlike its program file: the running one must still
    // count as alive.
    QCoreApplication::setApplicationName(QStringLiteral("Dwellmark"));
    QTemporaryDir folder;
    SingleInstance running(folder.path());
    QCOMPARE(running.start({}), Role::Tracker);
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
    // The crashed run's socket file is still there too.
    QFile socketLeft(QDir(QDir::tempPath()).filePath(SingleInstance::serverNameFor(folder.path())));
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

void SingleInstanceTest::lockedFolderWhoseOwnerDoesNotAnswerEndsTheLaterStart()
{
    QTemporaryDir folder;
    // A live owner (this process) that never listens.
    QLockFile held(folder.filePath(SingleInstance::lockFileName()));
    QVERIFY(held.tryLock(0));
    LaterStart later(folder.path(), {}, 500);
    QTRY_VERIFY(later.finished());
    QCOMPARE(later.role(), Role::Unanswered);

    // Once the owner ends, the next start becomes the tracker.
    held.unlock();
    SingleInstance next(folder.path());
    QCOMPARE(next.start({}, 500), Role::Tracker);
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
    const QString name = SingleInstance::serverNameFor(data);
    for (const QString& spelling : {data + QLatin1Char('/'), data + QStringLiteral("/sub/.."),
                                    data + QStringLiteral("/./")}) {
        QCOMPARE(SingleInstance::serverNameFor(spelling), name);
    }
    QVERIFY(SingleInstance::serverNameFor(root.filePath(QStringLiteral("data/sub"))) != name);
}

QTEST_MAIN(SingleInstanceTest)
#include "test_single_instance.moc"
