// SPDX-License-Identifier: GPL-3.0-or-later
// Where the data files live: beside the program when it can write there, else in the user's
// XDG data folder, or in the folder named on the command line; all five files together.
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "startup/DataFolder.h"
#include "startup/ProgramFolderCheck.h"
#include "startup/StartupOptions.h"
#include "ui_test_support.h"
#include "widgets/ReportView.h"

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    ~ScopedEnv()
    {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

// Makes `folder` one the user cannot keep data in: another user's for root (who could write
// it anyway), read-only for anyone else.
bool makeNotOwn(const QString& folder)
{
    if (::geteuid() == 0) return ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0;
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

class DataFolderTest : public QObject {
    Q_OBJECT
private slots:
    void writableProgramFolderKeepsTheData();
    void unwritableProgramFolderFallsBackToTheXdgFolder_data();
    void unwritableProgramFolderFallsBackToTheXdgFolder();
    void folderThatIsNotTheUsersOwnIsNotWritten();
    void historyInAnUnusableProgramFolderStaysTheUsers_data();
    void historyInAnUnusableProgramFolderStaysTheUsers();
    void copiedHistoryIsShownAndSaid();
    void requestedFolderIsMadeAbsoluteAndCreated();
    void allFilesLiveInTheDataFolderAndSoundsStayWithTheProgram();
};

void DataFolderTest::writableProgramFolderKeepsTheData()
{
    QTemporaryDir program;
    const QString file = program.filePath(QStringLiteral("dwellmark"));
    const DataFolderChoice choice = chooseDataFolder(file);
    QCOMPARE(choice.folder, program.path() + QLatin1Char('/'));
    QVERIFY(!choice.requested);
    QCOMPARE(choice.notice, QString());
}

void DataFolderTest::unwritableProgramFolderFallsBackToTheXdgFolder_data()
{
    QTest::addColumn<QByteArray>("xdg");    // "<home>/": below the test's HOME
    QTest::addColumn<QString>("expected");  // below the test's HOME
    QTest::newRow("XDG_DATA_HOME set")
        << QByteArray("<home>/xdg data") << QStringLiteral("xdg data");
    QTest::newRow("default under HOME") << QByteArray() << QStringLiteral(".local/share");
    QTest::newRow("empty") << QByteArray("") << QStringLiteral(".local/share");
    // The base-directory rules call a relative path invalid: it is ignored, not taken against
    // whatever the current folder happens to be.
    QTest::newRow("relative") << QByteArray("xdg data") << QStringLiteral(".local/share");
    QTest::newRow("dot relative") << QByteArray("./share") << QStringLiteral(".local/share");
}

void DataFolderTest::unwritableProgramFolderFallsBackToTheXdgFolder()
{
    QFETCH(QByteArray, xdg);
    QFETCH(QString, expected);
    QTemporaryDir home;
    QTemporaryDir current;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(current.path()));
    const ScopedEnv homeEnv("HOME", QFile::encodeName(home.path()));
    const ScopedEnv xdgEnv("XDG_DATA_HOME",
                           xdg.isNull()
                               ? QByteArray()
                               : QByteArray(xdg).replace("<home>", QFile::encodeName(home.path())));
    const QString folder = home.filePath(expected) + QStringLiteral("/dwellmark/");
    // Not even root can create files in /proc; a system-wide install under /usr is the same
    // for a user.
    const DataFolderChoice choice = chooseDataFolder(QStringLiteral("/proc/dwellmark"));
    QDir::setCurrent(previous);
    QCOMPARE(choice.folder, folder);
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(choice.notice, QString());
    QCOMPARE(QDir(current.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
}

void DataFolderTest::folderThatIsNotTheUsersOwnIsNotWritten()
{
    // /usr is an installed program's, even for root who could write there.
    QVERIFY(!isOwnWritableFolder(QStringLiteral("/usr/lib")));
    QVERIFY(!isOwnWritableFolder(QStringLiteral("/usr")));
    QTemporaryDir program;
    QVERIFY(isOwnWritableFolder(program.path()));
    QVERIFY(makeNotOwn(program.path()));
    QVERIFY(!isOwnWritableFolder(program.path()));

    QTemporaryDir home;
    const ScopedEnv homeEnv("HOME", QFile::encodeName(home.path()));
    const ScopedEnv xdgEnv("XDG_DATA_HOME", QByteArray());
    const DataFolderChoice choice = chooseDataFolder(program.filePath(QStringLiteral("dwellmark")));
    QCOMPARE(choice.folder, home.path() + QStringLiteral("/.local/share/dwellmark/"));
    QCOMPARE(QDir(program.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList());
    QFile::setPermissions(program.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void DataFolderTest::historyInAnUnusableProgramFolderStaysTheUsers_data()
{
    QTest::addColumn<QString>("userHas");    // what the user's folder holds already
    QTest::addColumn<bool>("userWritable");  // whether the user's folder can be made
    QTest::addColumn<bool>("copied");
    QTest::newRow("user folder empty: copied once") << QString() << true << true;
    QTest::newRow("user folder has a history: kept")
        << QStringLiteral("windows.txt") << true << false;
    QTest::newRow("user folder has only settings: kept")
        << QStringLiteral("dwellmark.ini") << true << false;
    QTest::newRow("user folder cannot be made: shown where it is") << QString() << false << false;
}

void DataFolderTest::historyInAnUnusableProgramFolderStaysTheUsers()
{
    QFETCH(QString, userHas);
    QFETCH(bool, userWritable);
    QFETCH(bool, copied);
    QTemporaryDir program;
    QTemporaryDir home;
    const QString programFolder = program.path() + QLatin1Char('/');
    const QMap<QString, QByteArray> history{
        {QStringLiteral("windows.txt"), "Notes | editor\r\n20\r\n09:15\r\n"},
        {QStringLiteral("applications.txt"), "editor /usr/bin/editor\r\n20\r\n09:15\r\n"},
        {QStringLiteral("windowpoints.txt"), "Notes|10|5\r\n"},
        {QStringLiteral("dwellmark.ini"), "[MainSettings]\r\nAlwaysOnTop=1\r\n"},
    };
    for (auto it = history.begin(); it != history.end(); ++it) {
        writeBytes(programFolder + it.key(), it.value());
        // A history made read-only on purpose.
        QFile::setPermissions(programFolder + it.key(), QFileDevice::ReadOwner);
    }
    // A file the program never reads stays behind.
    writeBytes(programFolder + QStringLiteral("notes.txt"), "mine");
    QVERIFY(makeNotOwn(program.path()));

    const QString user = home.path() + QStringLiteral("/share/dwellmark/");
    if (userWritable) {
        QVERIFY(QDir().mkpath(user));
        if (!userHas.isEmpty()) writeBytes(user + userHas, "already here");
    } else {
        // Where the user's folder would go, a file is in the way.
        writeBytes(home.path() + QStringLiteral("/share"), "in the way");
    }
    const ScopedEnv homeEnv("HOME", QFile::encodeName(home.path()));
    const ScopedEnv xdgEnv("XDG_DATA_HOME",
                           QFile::encodeName(home.path() + QStringLiteral("/share")));

    const DataFolderChoice choice = chooseDataFolder(programFolder + QStringLiteral("dwellmark"));
    const QStringList userFiles =
        QDir(user).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    if (copied) {
        QCOMPARE(choice.folder, user);
        QCOMPARE(userFiles, QStringList(history.keys()));
        for (auto it = history.begin(); it != history.end(); ++it) {
            QCOMPARE(readBytes(user + it.key()), it.value());
            // The copy is the user's to save into.
            QVERIFY2(QFileInfo(user + it.key()).permissions() & QFileDevice::WriteOwner,
                     qPrintable(it.key()));
        }
        QCOMPARE(choice.notice, historyCopiedText(programFolder, user));
    } else if (userWritable) {
        // The user's own files win, and the notice says where the other history is.
        QCOMPARE(choice.folder, user);
        QCOMPARE(userFiles, QStringList{userHas});
        QCOMPARE(readBytes(user + userHas), QByteArray("already here"));
        QCOMPARE(choice.notice, historyLeftBehindText(programFolder, user));
    } else {
        // Nowhere to copy to: the history is at least shown, and the notice says why it will
        // not be saved.
        QCOMPARE(choice.folder, programFolder);
        QVERIFY2(choice.notice.startsWith(QStringLiteral("Cannot copy your history from ")),
                 qPrintable(choice.notice));
    }
    // The program folder is left as it was.
    QStringList programFiles = history.keys();
    programFiles << QStringLiteral("notes.txt");
    programFiles.sort();
    QCOMPARE(QDir(program.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             programFiles);
    for (auto it = history.begin(); it != history.end(); ++it) {
        QCOMPARE(readBytes(programFolder + it.key()), it.value());
    }
    // A second start neither copies again nor loses the first copy.
    if (copied) {
        writeBytes(user + QStringLiteral("windows.txt"), "saved since\r\n1\r\n\r\n");
        const DataFolderChoice again =
            chooseDataFolder(programFolder + QStringLiteral("dwellmark"));
        QCOMPARE(again.folder, user);
        QCOMPARE(readBytes(user + QStringLiteral("windows.txt")),
                 QByteArray("saved since\r\n1\r\n\r\n"));
    }
    QFile::setPermissions(program.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void DataFolderTest::copiedHistoryIsShownAndSaid()
{
    MainFormFixture f;
    QTemporaryDir program;
    QTemporaryDir home;
    const QString programFolder = program.path() + QLatin1Char('/');
    writeBytes(programFolder + QStringLiteral("windows.txt"),
               "Earlier Work | editor\r\n1200\r\n08:30\r\n");
    QVERIFY(makeNotOwn(program.path()));
    const ScopedEnv homeEnv("HOME", QFile::encodeName(home.path()));
    const ScopedEnv xdgEnv("XDG_DATA_HOME", QByteArray());

    const DataFolderChoice choice = chooseDataFolder(programFolder + QStringLiteral("dwellmark"));
    TfrmMain form(f.desktop, f.dialogs, programFolder + QStringLiteral("dwellmark"), choice);
    form.Timer1->stop();
    QCOMPARE(form.dataFolder(), home.path() + QStringLiteral("/.local/share/dwellmark/"));
    QCOMPARE(form.ledger.dictWindows.valueOr(u"Earlier Work | editor", 0), 1200);
    QVERIFY(form.rchWindows->toPlainText().contains(QStringLiteral("Earlier Work | editor")));
    QCOMPARE(form.statusText(0), historyCopiedText(programFolder, form.dataFolder()));
    QFile::setPermissions(program.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void DataFolderTest::requestedFolderIsMadeAbsoluteAndCreated()
{
    QTemporaryDir root;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root.path()));
    const DataFolderChoice chosen = requestedDataFolder(QStringLiteral("one/two/../data"));
    QDir::setCurrent(previous);
    QCOMPARE(chosen.folder, root.path() + QStringLiteral("/one/data/"));
    QVERIFY(chosen.requested);
    QVERIFY(QFileInfo(chosen.folder).isDir());
}

void DataFolderTest::allFilesLiveInTheDataFolderAndSoundsStayWithTheProgram()
{
    MainFormFixture f;
    QTemporaryDir dataDir;
    const QString data = dataDir.path() + QLatin1Char('/');
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(data + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("windows.txt"), "Notes | editor\r\n20\r\n09:15\r\n");
    write(QStringLiteral("windowpoints.txt"), "Notes|10|5\r\n");
    write(QStringLiteral("dwellmark.ini"),
          "[MainSettings]\r\nStartHiddenInTray=1\r\nAlwaysOnTop=1\r\n");
    // A settings file beside the program is not the one read.
    f.writeFile(QStringLiteral("dwellmark.ini"), "[MainSettings]\r\nStartHiddenInTray=0\r\n");

    QVERIFY(readStartHiddenInTray(f.programFile(), data));
    QVERIFY(!readStartHiddenInTray(f.programFile()));

    TfrmMain form(f.desktop, f.dialogs, f.programFile(), dataDir.path());
    form.Timer1->stop();
    QCOMPARE(form.dataFolder(), data);
    QVERIFY(form.ledger.dictWindows.contains(u"Notes | editor"));
    QVERIFY(form.cbxAlwaysOnTop->isChecked());
    QCOMPARE(form.statusText(0), QStringLiteral("Your history and settings are kept in ") +
                                     QDir::toNativeSeparators(dataDir.path()));
    // The default sounds come with the program, wherever the data is.
    QCOMPARE(form.edtSoundMinuteToPlay->text(),
             f.programFolder() + QStringLiteral("Sounds/defaultchime.wav"));

    QVERIFY(form.runCloseSequence());
    for (const char* name : {"windows.txt", "applications.txt", "windowpoints.txt",
                             "temppointwindows.txt", "dwellmark.ini"}) {
        QVERIFY2(QFile::exists(data + QLatin1String(name)), name);
        if (QLatin1String(name) != QLatin1String("dwellmark.ini")) {
            QVERIFY2(!QFile::exists(f.path(QLatin1String(name))), name);
        }
    }
    QCOMPARE(f.readFile(QStringLiteral("dwellmark.ini")),
             QByteArray("[MainSettings]\r\nStartHiddenInTray=0\r\n"));
}

QTEST_MAIN(DataFolderTest)
#include "test_data_folder.moc"
