// SPDX-License-Identifier: GPL-3.0-or-later
// Where the data files live: beside the program when it can write there, else in the user's
// XDG data folder, or in the folder named on the command line; all five files together.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "DataFolder.h"
#include "StartupOptions.h"
#include "ui_test_support.h"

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

}  // namespace

class DataFolderTest : public QObject {
    Q_OBJECT
private slots:
    void writableProgramFolderKeepsTheData();
    void unwritableProgramFolderFallsBackToTheXdgFolder_data();
    void unwritableProgramFolderFallsBackToTheXdgFolder();
    void requestedFolderIsMadeAbsoluteAndCreated();
    void allFilesLiveInTheDataFolderAndSoundsStayWithTheProgram();
};

void DataFolderTest::writableProgramFolderKeepsTheData()
{
    QTemporaryDir program;
    QCOMPARE(chooseDataFolder(program.path()), program.path() + QLatin1Char('/'));
    QCOMPARE(chooseDataFolder(program.path() + QLatin1Char('/')),
             program.path() + QLatin1Char('/'));
}

void DataFolderTest::unwritableProgramFolderFallsBackToTheXdgFolder_data()
{
    QTest::addColumn<bool>("xdgSet");
    QTest::newRow("XDG_DATA_HOME set") << true;
    QTest::newRow("default under HOME") << false;
}

void DataFolderTest::unwritableProgramFolderFallsBackToTheXdgFolder()
{
    QFETCH(bool, xdgSet);
    QTemporaryDir home;
    const QString xdg = home.filePath(QStringLiteral("xdg data"));
    const ScopedEnv homeEnv("HOME", QFile::encodeName(home.path()));
    const ScopedEnv xdgEnv("XDG_DATA_HOME", xdgSet ? QFile::encodeName(xdg) : QByteArray());
    const QString expected = (xdgSet ? xdg : home.filePath(QStringLiteral(".local/share"))) +
                             QStringLiteral("/dwellmark/");
    // Not even root can create files in /proc; a system-wide install under /usr is the same
    // for a user.
    QCOMPARE(chooseDataFolder(QStringLiteral("/proc")), expected);
    QVERIFY(QFileInfo(expected).isDir());
}

void DataFolderTest::requestedFolderIsMadeAbsoluteAndCreated()
{
    QTemporaryDir root;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root.path()));
    const QString chosen = requestedDataFolder(QStringLiteral("one/two/../data"));
    QDir::setCurrent(previous);
    QCOMPARE(chosen, root.path() + QStringLiteral("/one/data/"));
    QVERIFY(QFileInfo(chosen).isDir());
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
