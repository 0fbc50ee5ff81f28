// SPDX-License-Identifier: GPL-3.0-or-later
// Start at login: the check box against a real autostart entry in a temporary XDG_CONFIG_HOME.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/xdg_autostart.h"
#include "ui_test_support.h"

namespace XdgAutostart = dwellmark::platform::XdgAutostart;

namespace {

// The scripted desktop, but with the real autostart entry.
class XdgEntryDesktop : public dwellmark::platform::FakeDesktop {
public:
    dwellmark::platform::AutostartCommand autostartCommand() override
    {
        return XdgAutostart::readCommand();
    }
    std::u16string setAutostartCommand(
        const dwellmark::platform::AutostartCommand& command) override
    {
        return XdgAutostart::writeCommand(command);
    }
    void removeAutostart() override { XdgAutostart::remove(); }
};

// A window whose program path holds blanks and quotes, with its own config folder.
class AutostartFixture {
public:
    AutostartFixture()
    {
        qputenv("XDG_CONFIG_HOME", config().toUtf8());
        QDir().mkpath(programFolder());
    }
    ~AutostartFixture()
    {
        form_.reset();
        qunsetenv("XDG_CONFIG_HOME");
    }

    QString config() const { return dir_.path() + QStringLiteral("/config"); }
    QString entry() const { return config() + QStringLiteral("/autostart/dwellmark.desktop"); }
    QString programFolder() const { return dir_.path() + QStringLiteral("/My \"Tools\" $1"); }
    QString programFile() const { return programFolder() + QStringLiteral("/dwellmark"); }
    QString dataFolder() const { return dir_.path() + QStringLiteral("/my \"data\" $HOME"); }
    TfrmMain& create(const DataFolderChoice& data = {})
    {
        form_ = std::make_unique<TfrmMain>(desktop, dialogs, programFile(), data);
        form_->Timer1->stop();
        return *form_;
    }

    XdgEntryDesktop desktop;
    ScriptedDialogs dialogs;

private:
    QTemporaryDir dir_;
    std::unique_ptr<TfrmMain> form_;
};

QString readProgram()
{
    return QString::fromStdU16String(XdgAutostart::readCommand().program);
}

std::u16string writeProgram(const std::u16string& program)
{
    return XdgAutostart::writeCommand({program, {}});
}

}  // namespace

class ShellAutostartTest : public QObject {
    Q_OBJECT
private slots:
    void checkingWritesTheEntryAndUncheckingRemovesIt();
    void startShowsTheBoxFromTheEntry_data();
    void startShowsTheBoxFromTheEntry();
    void failedWriteShowsTheErrorWithTheReason();
    void namedDataFolderGoesIntoTheEntry();
};

void ShellAutostartTest::checkingWritesTheEntryAndUncheckingRemovesIt()
{
    AutostartFixture f;
    TfrmMain& form = f.create();
    QVERIFY(!form.cbxStartWithWindows->isChecked());
    QVERIFY(!QFile::exists(f.entry()));

    QTest::mouseClick(form.cbxStartWithWindows, Qt::LeftButton);
    QVERIFY(form.cbxStartWithWindows->isChecked());
    QCOMPARE(readProgram(), f.programFile());
    // Code setting the box (the settings loader) reacts the same way.
    form.cbxStartWithWindows->setChecked(false);
    QVERIFY(!QFile::exists(f.entry()));
    form.cbxStartWithWindows->setChecked(true);
    QCOMPARE(readProgram(), f.programFile());

    // Another copy's entry is taken over; unchecking with no entry shows nothing.
    writeProgram(u"/elsewhere/dwellmark");
    form.cbxStartWithWindows->setChecked(false);
    form.cbxStartWithWindows->setChecked(true);
    QCOMPARE(readProgram(), f.programFile());
    form.cbxStartWithWindows->setChecked(false);
    QVERIFY(!QFile::exists(f.entry()));
    QVERIFY(f.dialogs.errors.isEmpty());
}

void ShellAutostartTest::startShowsTheBoxFromTheEntry_data()
{
    QTest::addColumn<QString>("entryProgram");  // "-" = no entry
    QTest::addColumn<bool>("checked");
    QTest::newRow("no entry") << QStringLiteral("-") << false;
    QTest::newRow("this program") << QString() << true;
    QTest::newRow("other letter case") << QStringLiteral("upper") << false;
    QTest::newRow("other program") << QStringLiteral("/opt/other/dwellmark") << false;
}

void ShellAutostartTest::startShowsTheBoxFromTheEntry()
{
    QFETCH(QString, entryProgram);
    QFETCH(bool, checked);
    AutostartFixture f;
    if (entryProgram != QLatin1String("-")) {
        const QString program = entryProgram.isEmpty()                   ? f.programFile()
                                : entryProgram == QLatin1String("upper") ? f.programFile().toUpper()
                                                                         : entryProgram;
        QCOMPARE(writeProgram(program.toStdU16String()), std::u16string());
    }
    const QString before = readProgram();
    TfrmMain& form = f.create();
    QCOMPARE(form.cbxStartWithWindows->isChecked(), checked);
    // Reading it never changes the entry.
    QCOMPARE(readProgram(), before);
    QVERIFY(f.dialogs.errors.isEmpty());
}

void ShellAutostartTest::failedWriteShowsTheErrorWithTheReason()
{
    AutostartFixture f;
    TfrmMain& form = f.create();
    // The autostart folder's place is taken by a file.
    QVERIFY(QDir().mkpath(f.config()));
    QFile blocker(f.config() + QStringLiteral("/autostart"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    form.cbxStartWithWindows->setChecked(true);
    QCOMPARE(f.dialogs.errors.size(), 1);
    const QString error = f.dialogs.errors.front();
    QVERIFY2(error.startsWith(QStringLiteral("Failed to set data for 'Dwellmark'\n")),
             qPrintable(error));
    QVERIFY2(error.contains(f.config() + QStringLiteral("/autostart")), qPrintable(error));
    QVERIFY(form.cbxStartWithWindows->isChecked());
    QCOMPARE(readProgram(), QString());

    // Unchecking then has nothing to remove and says nothing.
    form.cbxStartWithWindows->setChecked(false);
    QCOMPARE(f.dialogs.errors.size(), 1);
}

void ShellAutostartTest::namedDataFolderGoesIntoTheEntry()
{
    AutostartFixture f;
    const std::u16string folder = f.dataFolder().toStdU16String();
    {
        TfrmMain& form = f.create(requestedDataFolder(f.dataFolder()));
        form.cbxStartWithWindows->setChecked(true);
        const dwellmark::platform::AutostartCommand written = XdgAutostart::readCommand();
        QCOMPARE(written.program, f.programFile().toStdU16String());
        QCOMPARE(written.arguments, (std::vector<std::u16string>{u"--data-dir", folder}));
    }
    // The same start sees the entry as its own; a start on another history does not, and
    // leaves the entry to the one it belongs to.
    QVERIFY(f.create(requestedDataFolder(f.dataFolder())).cbxStartWithWindows->isChecked());
    QVERIFY(!f.create().cbxStartWithWindows->isChecked());
    QVERIFY(!f.create(requestedDataFolder(f.dataFolder() + QStringLiteral("2")))
                 .cbxStartWithWindows->isChecked());
    QCOMPARE(XdgAutostart::readCommand().arguments,
             (std::vector<std::u16string>{u"--data-dir", folder}));
    QVERIFY(f.dialogs.errors.isEmpty());
}

QTEST_MAIN(ShellAutostartTest)
#include "test_shell_autostart.moc"
