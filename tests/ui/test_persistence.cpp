// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>

#include "startup/StartupOptions.h"
#include "ui_test_support.h"
#include "widgets/ReportView.h"
#include "widgets/TMediaPlayer.h"

namespace {

const QString kSettings = QStringLiteral("dwellmark.ini");
const QString kPurgeQuestion = QStringLiteral(
    "Are you sure you wish to permanently delete your Window and Application History?\n"
    "This cannot be undone.");

// A ledger with something in every map.
void track(TfrmMain& form)
{
    form.ledger.dictWindows.set(u"Report.txt - Editor | editor", 40);
    form.ledger.dictWindowsLastAccess.set(u"Report.txt - Editor | editor", u"09:05");
    form.ledger.dictApplications.set(u"editor /usr/bin/editor", 40);
    form.ledger.dictApplicationsLastAccess.set(u"editor /usr/bin/editor", u"09:05");
    form.ledger.dictPointWindows.set(u"Report.txt - Editor | editor", 57);
    form.totalPositiveSeconds = 120;
    form.totalNegativeSeconds = 30;
}

// A short, silent, valid WAV file.
QByteArray silentWav()
{
    const int samples = 800;
    QByteArray wav;
    auto u32 = [&wav](quint32 v) {
        for (int i = 0; i < 4; ++i) wav.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&wav](quint16 v) {
        wav.append(static_cast<char>(v & 0xFF));
        wav.append(static_cast<char>(v >> 8));
    };
    wav.append("RIFF");
    u32(36 + samples);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);     // PCM
    u16(1);     // mono
    u32(8000);  // samples per second
    u32(8000);  // bytes per second
    u16(1);     // block align
    u16(8);     // bits per sample
    wav.append("data");
    u32(samples);
    wav.append(QByteArray(samples, static_cast<char>(0x80)));
    return wav;
}

// What the close sequence writes for the ledger of track(): every history and point file.
void expectTrackedFilesWritten(const MainFormFixture& f)
{
    QCOMPARE(f.readFile("windows.txt"),
             QByteArray("Report.txt - Editor | editor\r\n40\r\n09:05\r\n"));
    QCOMPARE(f.readFile("applications.txt"),
             QByteArray("editor /usr/bin/editor\r\n40\r\n09:05\r\n"));
    QCOMPARE(f.readFile("temppointwindows.txt"),
             QByteArray("Report.txt - Editor | editor\r\n57\r\n"));
    QVERIFY(QFile::exists(f.path("windowpoints.txt")));
}

// Message boxes that let the event loop turn while they are open: whatever `whileOpen` does
// arrives as it would during a real box.
class BusyDialogs final : public Dialogs {
public:
    std::function<void()> whileOpen;
    int shown = 0;
    void showMessage(const QString&) override { open(); }
    bool askYesNo(const QString&, const QString&) override { return false; }
    void showError(const QString&) override { open(); }
    QString chooseOpenFile(const QString&) override { return {}; }

private:
    void open()
    {
        ++shown;
        if (whileOpen) whileOpen();
    }
};

// What `run` writes to standard error.
QString capturedStandardError(const std::function<void()>& run)
{
    std::fflush(stderr);
    QTemporaryFile file;
    if (!file.open()) return QStringLiteral("(no temporary file)");
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    run();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    file.seek(0);
    return QString::fromLocal8Bit(file.readAll());
}

// The id of a process that has surely ended: a child that was waited for.
qint64 endedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

void registerHotkey(MainFormFixture& f, TfrmMain& form)
{
    f.desktop.registeredHotkeys = {TfrmMain::kHotkeyId};
    form.hotkeyRegistered = true;
}

}  // namespace

class PersistenceTest : public QObject {
    Q_OBJECT
private slots:
    void withoutSettingsFileTheDefaultsShow();
    void aSettingsFileWithoutStartTimeKeepsMidnight();
    void everyKeyReachesItsControl();
    void aSoundThatCannotOpenIsSaidAndLoadingGoesOn();
    void startWithWindowsFollowsTheExactAutostartPath();
    void savedSettingsComeBack();
    void startHiddenInTrayIsReadBeforeTheWindow();
    void dataFilesLoadAtStart();
    void anInvalidHistoryFileIsSaidAndTheRestLoads();
    void anUnreadableHistoryFileIsNeverReplaced();
    void closeSavesEveryFile();
    void nothingIsSavedWhileStartUpIsLoading();
    void purgeAsksAndNoChangesNothing();
    void purgeYesEmptiesTheHistory();
    void purgeOnExitLeavesNoHistoryAndAsksNothing();
    void unwritableSettingsAskWhetherToExit_data();
    void unwritableSettingsAskWhetherToExit();
    void readOnlySettingsWithNothingChangedAskWhetherToExit();
    void closeAndQuitRunsTheCloseSequence();
    void criticalSessionEndSavesNothing();
    void sessionEndSavesUnderTheBlockAndKeepsTheHotkey();
    void autosaveWritesWithoutTouchingTheHotkey();
    void autosaveFailureGoesToTheStatusBar();
    void autosaveIsOffWhilePurgeOnExitIsOn();
    void aFifoInPlaceOfADataFileIsSaidAndKept();
    void everyFileIsTriedAndEveryFailureSaid_data();
    void everyFileIsTriedAndEveryFailureSaid();
    void sessionEndAndAutosaveTryEveryFileAndSayEveryFailure();
    void leftoverTemporaryFilesGoAtStartUp();
};

void PersistenceTest::withoutSettingsFileTheDefaultsShow()
{
    MainFormFixture f;
    // The window starts on top, so that only the loader's step can take it off.
    f.desktop.windowsStartOnTop = true;
    f.desktop.setTime(9, 5);
    TfrmMain& form = f.create();
    QVERIFY(form.cbxMinimizeToTray->isChecked());
    QVERIFY(form.cbxShowBalloonHint->isChecked());
    for (QCheckBox* box :
         {form.cbxAlwaysOnTop, form.cbxStartHiddenInTray, form.cbxPurgeHistoryOnExit,
          form.cbxMinuteToPlay, form.cbxPauseLiveData, form.cbxPlaySoundPositiveWindow,
          form.cbxPlaySoundNegativeWindow, form.cbxStartWithWindows}) {
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    }
    QVERIFY(!form.btnRefresh->isEnabled());
    QCOMPARE(form.edtMinuteToPlay->value(), 15);
    QVERIFY(form.rdoSortByTimeSpent->isChecked());
    QVERIFY(!form.rdoSortByLastAccess->isChecked());
    QCOMPARE(form.edtSoundMinuteToPlay->text(), f.path("Sounds/defaultchime.wav"));
    QCOMPARE(form.edtSoundPositiveWindow->text(), f.path("Sounds/poswindowsound.wav"));
    QCOMPARE(form.edtSoundNegativeWindow->text(), f.path("Sounds/negwindowsound.wav"));
    // A first start tracks from the moment it starts, not from midnight.
    QCOMPARE(form.lblStartTime->text(), QStringLiteral("09:05"));
    QCOMPARE(form.lblEconomizedTime->text(), QStringLiteral("00:00:00"));
    QCOMPARE(form.lblWastedTime->text(), QStringLiteral("00:00:00"));
    QCOMPARE(form.staticBit->text(), QStringLiteral("64bit"));
    QVERIFY(!form.mediaMinuteToPlay->isOpen());
    QVERIFY(!f.desktop.staysOnTop(form.winId()));
    // Loading writes nothing.
    QVERIFY(!QFile::exists(f.path(kSettings)));
}

void PersistenceTest::aSettingsFileWithoutStartTimeKeepsMidnight()
{
    // Only a first start takes the clock: a file written earlier keeps its own meaning, also
    // when the key is missing or empty.
    const QByteArray files[] = {"[MainSettings]\r\nSortBy=1\r\n", ""};
    for (const QByteArray& content : files) {
        MainFormFixture f;
        f.writeFile(kSettings, content);
        f.desktop.setTime(9, 5);
        TfrmMain& form = f.create();
        QCOMPARE(form.lblStartTime->text(), QStringLiteral("00:00"));
    }
}

void PersistenceTest::everyKeyReachesItsControl()
{
    MainFormFixture f;
    QDir().mkpath(f.path("Sounds"));
    f.writeFile("Sounds/poswindowsound.wav", silentWav());
    f.writeFile("mine.wav", silentWav());
    f.writeFile(kSettings,
                "[mainsettings]\r\nPauseLiveData=1\r\nSortBy=7\r\nMinimizeToTray=0\r\n"
                "AlwaysOnTop=2\r\nStartHiddenInTray=true\r\nPurgeAllHistoryOnExit=0x1\r\n"
                "PlaySoundMinuteToPlay=1\r\nMinuteToPlay=75\r\n"
                "SoundFileMinuteToPlay=\r\nStartTime=17:42\r\n"
                "[Points]\r\nTotalPoints=2000000\r\nTotalPositiveSeconds=3725\r\n"
                "TotalNegativeSeconds=0x1F\r\nShowBalloonHints=0\r\nPlaySoundPositiveWindow=1\r\n"
                "PlaySoundNegativeWindow=1\r\nSoundNegativeWindowFileName=" +
                    f.path("mine.wav").toUtf8() + "\r\n");
    TfrmMain& form = f.create();
    QVERIFY(form.cbxPauseLiveData->isChecked());
    QVERIFY(form.btnRefresh->isEnabled());
    QVERIFY(form.rdoSortByLastAccess->isChecked());
    QVERIFY(!form.rdoSortByTimeSpent->isChecked());
    QVERIFY(!form.cbxMinimizeToTray->isChecked());
    QVERIFY(form.cbxAlwaysOnTop->isChecked());
    QVERIFY(f.desktop.onTop[form.winId()]);
    QVERIFY(!form.cbxStartHiddenInTray->isChecked());  // "true" is no number: the default
    QVERIFY(form.cbxPurgeHistoryOnExit->isChecked());
    QVERIFY(form.cbxMinuteToPlay->isChecked());
    QCOMPARE(form.edtMinuteToPlay->value(), 59);
    QCOMPARE(form.edtSoundMinuteToPlay->text(), QString());
    QVERIFY(!form.mediaMinuteToPlay->isOpen());
    QCOMPARE(form.lblStartTime->text(), QStringLiteral("17:42"));
    QCOMPARE(form.spineditTotalPoints->value(), 999999);
    QCOMPARE(form.totalPositiveSeconds, 3725);
    QCOMPARE(form.totalNegativeSeconds, 31);
    QCOMPARE(form.lblEconomizedTime->text(), QStringLiteral("01:02:05"));
    QCOMPARE(form.lblWastedTime->text(), QStringLiteral("00:00:31"));
    QVERIFY(!form.cbxShowBalloonHint->isChecked());
    QVERIFY(form.cbxPlaySoundPositiveWindow->isChecked());
    QVERIFY(form.cbxPlaySoundNegativeWindow->isChecked());
    // Players are opened on the files that exist.
    QVERIFY(form.mediaPositiveSound->isOpen());
    QCOMPARE(form.mediaPositiveSound->fileName(), f.path("Sounds/poswindowsound.wav"));
    QVERIFY(form.mediaNegativeSound->isOpen());
    QCOMPARE(form.mediaNegativeSound->fileName(), f.path("mine.wav"));
    QVERIFY(f.dialogs.errors.isEmpty());
}

void PersistenceTest::aSoundThatCannotOpenIsSaidAndLoadingGoesOn()
{
    MainFormFixture f;
    f.writeFile("noise.wav", "not a sound at all");
    f.writeFile("chime.wav", silentWav());
    f.writeFile(kSettings,
                "[MainSettings]\r\nSoundFileMinuteToPlay=" + f.path("chime.wav").toUtf8() +
                    "\r\nStartTime=17:42\r\n[Points]\r\nSoundPositiveWindowFileName=" +
                    f.path("noise.wav").toUtf8() + "\r\n");
    TfrmMain& form = f.create();
    QCOMPARE(f.dialogs.errors.size(), 1);
    QVERIFY(!form.mediaPositiveSound->isOpen());
    QCOMPARE(form.edtSoundPositiveWindow->text(), f.path("noise.wav"));
    // The later steps ran.
    QVERIFY(form.mediaMinuteToPlay->isOpen());
    QCOMPARE(form.lblStartTime->text(), QStringLiteral("17:42"));
}

void PersistenceTest::startWithWindowsFollowsTheExactAutostartPath()
{
    const struct {
        const char* what;
        bool sameCase;
        bool entry;
        bool checked;
    } cases[] = {
        {"same path", true, true, true},
        {"path differing in case", false, true, false},
        {"no entry", true, false, false},
    };
    for (const auto& c : cases) {
        MainFormFixture f;
        if (c.entry) {
            const QString program = c.sameCase ? f.programFile() : f.programFile().toUpper();
            f.desktop.autostartEntry = {program.toStdU16String(), {}};
        }
        TfrmMain& form = f.create();
        QVERIFY2(form.cbxStartWithWindows->isChecked() == c.checked, c.what);
    }
}

void PersistenceTest::savedSettingsComeBack()
{
    MainFormFixture f;
    {
        TfrmMain& form = f.create();
        form.cbxPauseLiveData->setChecked(true);
        form.rdoSortByLastAccess->setChecked(true);
        form.cbxMinimizeToTray->setChecked(false);
        form.cbxStartHiddenInTray->setChecked(true);
        form.cbxMinuteToPlay->setChecked(true);
        form.edtMinuteToPlay->setValue(0);
        form.edtSoundMinuteToPlay->setText(QStringLiteral("/home/u/Kl\u00E4nge/chime.wav"));
        form.lblStartTime->setText(QStringLiteral("08:15"));
        form.spineditTotalPoints->setValue(-999999);
        form.totalPositiveSeconds = 3725;
        form.totalNegativeSeconds = -5;
        form.cbxShowBalloonHint->setChecked(false);
        form.cbxPlaySoundNegativeWindow->setChecked(true);
        form.edtSoundPositiveWindow->setText(QString());
        form.SaveSettings();
        f.destroy();
    }
    TfrmMain& form = f.create();
    QVERIFY(form.cbxPauseLiveData->isChecked());
    QVERIFY(form.rdoSortByLastAccess->isChecked());
    QVERIFY(!form.cbxMinimizeToTray->isChecked());
    QVERIFY(form.cbxStartHiddenInTray->isChecked());
    QVERIFY(!form.cbxAlwaysOnTop->isChecked());
    QVERIFY(!form.cbxPurgeHistoryOnExit->isChecked());
    QVERIFY(form.cbxMinuteToPlay->isChecked());
    QCOMPARE(form.edtMinuteToPlay->value(), 0);
    QCOMPARE(form.edtSoundMinuteToPlay->text(), QStringLiteral("/home/u/Kl\u00E4nge/chime.wav"));
    QCOMPARE(form.lblStartTime->text(), QStringLiteral("08:15"));
    QCOMPARE(form.spineditTotalPoints->value(), -999999);
    QCOMPARE(form.totalPositiveSeconds, 3725);
    QCOMPARE(form.totalNegativeSeconds, -5);
    QVERIFY(!form.cbxShowBalloonHint->isChecked());
    QVERIFY(!form.cbxPlaySoundPositiveWindow->isChecked());
    QVERIFY(form.cbxPlaySoundNegativeWindow->isChecked());
    QCOMPARE(form.edtSoundPositiveWindow->text(), QString());
    QCOMPARE(form.edtSoundNegativeWindow->text(), f.path("Sounds/negwindowsound.wav"));
}

void PersistenceTest::startHiddenInTrayIsReadBeforeTheWindow()
{
    MainFormFixture f;
    QVERIFY(!readStartHiddenInTray(f.programFile()));
    f.writeFile(kSettings, "[MainSettings]\r\nStartHiddenInTray=1\r\n");
    QVERIFY(readStartHiddenInTray(f.programFile()));
    // A program file with an extension has its extension replaced.
    f.writeFile("tracker.ini", "[MainSettings]\r\nStartHiddenInTray=0\r\n");
    QVERIFY(!readStartHiddenInTray(f.path("tracker.bin")));
    f.writeFile("tracker.ini", "[MainSettings]\r\nStartHiddenInTray=1\r\n");
    QVERIFY(readStartHiddenInTray(f.path("tracker.bin")));
}

void PersistenceTest::dataFilesLoadAtStart()
{
    MainFormFixture f;
    f.writeFile("windows.txt", "W | w\r\n5\r\n09:00\r\nV | v\r\nx\r\n\r\n");
    f.writeFile("applications.txt", "w /usr/bin/w\r\n5\r\n09:00\r\n");
    f.writeFile("temppointwindows.txt", "W | w\r\n57\r\nodd line\r\n");
    TfrmMain& form = f.create();
    QCOMPARE(form.ledger.dictWindows.valueOr(u"W | w", 0), 5);
    QCOMPARE(form.ledger.dictWindows.valueOr(u"V | v", 0), 1);
    QCOMPARE(form.ledger.dictWindowsLastAccess.valueOr(u"W | w", u""), std::u16string(u"09:00"));
    QCOMPARE(form.ledger.dictApplications.valueOr(u"w /usr/bin/w", 0), 5);
    QCOMPARE(form.ledger.dictPointWindows.size(), std::size_t{1});
    QCOMPARE(form.ledger.dictPointWindows.valueOr(u"W | w", 0), 57);
    QVERIFY(f.dialogs.messages.isEmpty());
    QVERIFY(f.dialogs.errors.isEmpty());
}

void PersistenceTest::anInvalidHistoryFileIsSaidAndTheRestLoads()
{
    MainFormFixture f;
    f.writeFile("windows.txt", "W | w\r\n5\r\n");
    f.writeFile("applications.txt", "w /usr/bin/w\r\n5\r\n09:00\r\n");
    TfrmMain& form = f.create();
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages.first().startsWith(QStringLiteral("Invalid file")),
             qPrintable(f.dialogs.messages.first()));
    QVERIFY(form.ledger.dictWindows.empty());
    QCOMPARE(form.ledger.dictApplications.size(), std::size_t{1});
}

void PersistenceTest::anUnreadableHistoryFileIsNeverReplaced()
{
    if (::geteuid() == 0) QSKIP("root reads every file");
    MainFormFixture f;
    f.writeFile("windows.txt", "W | w\r\n5\r\n09:00\r\n");
    QVERIFY(QFile::setPermissions(f.path("windows.txt"), QFileDevice::WriteOwner));
    TfrmMain& form = f.create();
    QCOMPARE(f.dialogs.errors.size(), 1);
    track(form);
    QVERIFY(form.close());
    QVERIFY(QFile::setPermissions(f.path("windows.txt"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(f.readFile("windows.txt"), QByteArray("W | w\r\n5\r\n09:00\r\n"));
    // The other files are saved as usual.
    QVERIFY(f.readFile("applications.txt").startsWith("editor /usr/bin/editor\r\n40\r\n"));
}

void PersistenceTest::closeSavesEveryFile()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    form.show();
    track(form);
    registerHotkey(f, form);
    QVERIFY(form.close());
    expectTrackedFilesWritten(f);
    QVERIFY(f.readFile(kSettings).contains("\r\nTotalPositiveSeconds=120\r\n"));
    QVERIFY(!form.isVisible());
    QCOMPARE(f.desktop.unregisterCount, 1);
    QVERIFY(f.dialogs.errors.isEmpty());
}

void PersistenceTest::nothingIsSavedWhileStartUpIsLoading()
{
    MainFormFixture f;
    f.writeFile("noise.wav", "not a sound at all");
    f.writeFile("windows.txt", "W | w\r\n5\r\n");  // invalid: a message box
    const QByteArray settings =
        "[MainSettings]\r\nStartTime=17:42\r\n[Points]\r\n"
        "SoundPositiveWindowFileName=" +
        f.path("noise.wav").toUtf8() + "\r\n";
    f.writeFile(kSettings, settings);
    BusyDialogs dialogs;
    dialogs.whileOpen = [&f] {
        f.desktop.endSession(false);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* timer = window->findChild<QTimer*>(QStringLiteral("tmrAutosave"))) {
                QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
            }
        }
    };
    TfrmMain form(f.desktop, dialogs, f.programFile());
    QCOMPARE(dialogs.shown, 2);  // the invalid history file and the sound
    QCOMPARE(f.readFile(kSettings), settings);
    for (const char* name : {"applications.txt", "temppointwindows.txt", "windowpoints.txt"}) {
        QVERIFY2(!QFile::exists(f.path(name)), name);
    }
    // The session may still end; once loaded, the window saves what it loaded.
    QCOMPARE(f.desktop.shutdownUnblocks, 2);
    f.desktop.endSession(false);
    QVERIFY(f.readFile(kSettings).contains("\r\nStartTime=17:42\r\n"));
    QVERIFY(QFile::exists(f.path("windowpoints.txt")));
}

void PersistenceTest::purgeAsksAndNoChangesNothing()
{
    MainFormFixture f;
    f.writeFile("windows.txt", "W | w\r\n5\r\n09:00\r\n");
    TfrmMain& form = f.create();
    track(form);
    form.rchWindows->setLines({u"line"});
    form.lblStartTime->setText(QStringLiteral("07:00"));
    f.dialogs.yesNoAnswers = {false};
    form.btnPurge->click();
    QCOMPARE(f.dialogs.questionCaptions, QStringList{QStringLiteral("Delete All History")});
    QCOMPARE(f.dialogs.questions, QStringList{kPurgeQuestion});
    QCOMPARE(form.ledger.dictWindows.size(), std::size_t{2});
    QCOMPARE(form.ledger.dictPointWindows.size(), std::size_t{1});
    QCOMPARE(form.totalPositiveSeconds, 120);
    QCOMPARE(form.rchWindows->lineCount(), 1);
    QCOMPARE(form.lblStartTime->text(), QStringLiteral("07:00"));
    QVERIFY(QFile::exists(f.path("windows.txt")));
}

void PersistenceTest::purgeYesEmptiesTheHistory()
{
    MainFormFixture f;
    f.writeFile("windowpoints.txt", "");
    TfrmMain& form = f.create();
    track(form);
    for (const char* name : {"windows.txt", "applications.txt", "temppointwindows.txt"}) {
        f.writeFile(name, "x\r\n");
    }
    form.rchWindows->setLines({u"a", u"b"});
    form.rchApplications->setLines({u"c"});
    form.spineditTotalPoints->setValue(40);
    form.setStatusText(1, QStringLiteral("Total: 01:00:00"));
    form.lblEndTime->setText(QStringLiteral("09:30"));
    f.desktop.setTime(14, 7);
    f.dialogs.yesNoAnswers = {true};
    form.btnPurge->click();

    QVERIFY(form.ledger.dictWindows.empty());
    QVERIFY(form.ledger.dictWindowsLastAccess.empty());
    QVERIFY(form.ledger.dictApplications.empty());
    QVERIFY(form.ledger.dictApplicationsLastAccess.empty());
    QVERIFY(form.ledger.dictPointWindows.empty());
    for (const char* name : {"windows.txt", "applications.txt", "temppointwindows.txt"}) {
        QVERIFY2(!QFile::exists(f.path(name)), name);
    }
    QVERIFY(QFile::exists(f.path("windowpoints.txt")));
    QCOMPARE(form.rchWindows->lineCount(), 0);
    QCOMPARE(form.rchApplications->lineCount(), 0);
    QCOMPARE(form.totalPositiveSeconds, 0);
    QCOMPARE(form.totalNegativeSeconds, 0);
    QCOMPARE(form.lblEconomizedTime->text(), QStringLiteral("00:00:00"));
    QCOMPARE(form.lblWastedTime->text(), QStringLiteral("00:00:00"));
    QCOMPARE(form.statusText(0), QStringLiteral("History purged."));
    QCOMPARE(form.lblStartTime->text(), QStringLiteral("14:07"));
    // Left alone.
    QCOMPARE(form.spineditTotalPoints->value(), 40);
    QCOMPARE(form.statusText(1), QStringLiteral("Total: 01:00:00"));
    QCOMPARE(form.lblEndTime->text(), QStringLiteral("09:30"));
    QVERIFY(!QFile::exists(f.path(kSettings)));
}

void PersistenceTest::purgeOnExitLeavesNoHistoryAndAsksNothing()
{
    MainFormFixture f;
    f.writeFile("windows.txt", "W | w\r\n5\r\n09:00\r\n");
    TfrmMain& form = f.create();
    form.show();
    track(form);
    registerHotkey(f, form);
    form.cbxPurgeHistoryOnExit->setChecked(true);
    f.desktop.setTime(18, 30);
    QVERIFY(form.close());

    QVERIFY(f.dialogs.questions.isEmpty());
    QVERIFY(f.dialogs.errors.isEmpty());
    for (const char* name : {"windows.txt", "applications.txt", "temppointwindows.txt"}) {
        QVERIFY2(!QFile::exists(f.path(name)), name);
    }
    QVERIFY(QFile::exists(f.path("windowpoints.txt")));
    const QByteArray settings = f.readFile(kSettings);
    QVERIFY(settings.contains("\r\nPurgeAllHistoryOnExit=1\r\n"));
    QVERIFY(settings.contains("\r\nStartTime=18:30\r\n"));
    QVERIFY(settings.contains("\r\nTotalPositiveSeconds=0\r\n"));
    QVERIFY(settings.contains("\r\nTotalNegativeSeconds=0\r\n"));
    QCOMPARE(f.desktop.unregisterCount, 1);
    QVERIFY(f.desktop.registeredHotkeys.empty());
}

void PersistenceTest::unwritableSettingsAskWhetherToExit_data()
{
    QTest::addColumn<bool>("exitAnyway");
    QTest::newRow("No: the program stays") << false;
    QTest::newRow("Yes: the program ends") << true;
}

// Closing the window and the tray's "Exit" both close the window: with a file that cannot be
// saved the user is told which and chooses, so that the program can always be ended.
void PersistenceTest::unwritableSettingsAskWhetherToExit()
{
    QFETCH(bool, exitAnyway);
    MainFormFixture f;
    // Root writes through permissions; a folder in the settings file's place stops everyone.
    QVERIFY(QDir().mkpath(f.path(kSettings)));
    TfrmMain& form = f.create();
    form.show();
    track(form);
    registerHotkey(f, form);
    f.dialogs.yesNoAnswers = {exitAnyway};
    QCOMPARE(form.closeAndQuit(), exitAnyway);
    QCOMPARE(f.dialogs.questions,
             QStringList{QStringLiteral("Unable to write to ") + f.path(kSettings) +
                         QStringLiteral("\n\nExit anyway?")});
    QCOMPARE(f.dialogs.questionCaptions, QStringList{QStringLiteral("Dwellmark")});
    QVERIFY(f.dialogs.errors.isEmpty());
    QCOMPARE(form.isVisible(), !exitAnyway);
    expectTrackedFilesWritten(f);
    QCOMPARE(f.desktop.unregisterCount, exitAnyway ? 1 : 0);
    QCOMPARE(f.desktop.registeredHotkeys,
             exitAnyway ? std::vector<int>{} : std::vector<int>{TfrmMain::kHotkeyId});
}

void PersistenceTest::readOnlySettingsWithNothingChangedAskWhetherToExit()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    form.show();
    form.SaveSettings();
    const QByteArray saved = f.readFile(kSettings);
    // Every key already holds its value; the file still cannot take the close's writes.
    QVERIFY(QFile::setPermissions(f.path(kSettings), QFileDevice::ReadOwner));
    QVERIFY(!form.close());
    QVERIFY(
        QFile::setPermissions(f.path(kSettings), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(f.dialogs.questions,
             QStringList{QStringLiteral("Unable to write to ") + f.path(kSettings) +
                         QStringLiteral("\n\nExit anyway?")});
    QVERIFY(form.isVisible());
    QCOMPARE(f.readFile(kSettings), saved);
}

void PersistenceTest::closeAndQuitRunsTheCloseSequence()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    // Hidden in the tray: "Exit" still saves.
    track(form);
    registerHotkey(f, form);
    form.lblStartTime->setText(QStringLiteral("06:45"));
    QVERIFY(form.closeAndQuit());
    QVERIFY(f.readFile(kSettings).contains("\r\nStartTime=06:45\r\n"));
    QCOMPARE(f.desktop.unregisterCount, 1);
}

void PersistenceTest::criticalSessionEndSavesNothing()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    track(form);
    registerHotkey(f, form);
    QVERIFY(form.WMQueryEndSession(true));
    f.desktop.endSession(true);
    QVERIFY(QDir(f.programFolder()).entryList(QDir::Files).isEmpty());
    QVERIFY(f.desktop.shutdownBlocks.empty());
    QCOMPARE(f.desktop.unregisterCount, 0);
}

void PersistenceTest::sessionEndSavesUnderTheBlockAndKeepsTheHotkey()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    track(form);
    registerHotkey(f, form);
    form.lblStartTime->setText(QStringLiteral("06:45"));
    f.desktop.endSession(false);
    expectTrackedFilesWritten(f);
    QCOMPARE(f.desktop.shutdownBlocks, std::vector<std::u16string>{u"Saving settings..."});
    QCOMPARE(f.desktop.shutdownUnblocks, 1);
    QVERIFY(f.readFile(kSettings).contains("\r\nStartTime=06:45\r\n"));
    QVERIFY(f.dialogs.errors.isEmpty());
    // Another program may still cancel the end: the hotkey keeps working.
    QCOMPARE(f.desktop.unregisterCount, 0);
    QCOMPARE(f.desktop.registeredHotkeys, std::vector<int>{TfrmMain::kHotkeyId});

    // A failing save still lets the session end, releases the block and says why: on
    // standard error and in a notification, never in a box that would hold the session.
    QFile::remove(f.path(kSettings));
    QVERIFY(QDir().mkpath(f.path(kSettings)));
    const QString failure = QStringLiteral("Unable to write to ") + f.path(kSettings);
    const QString errors = capturedStandardError([&] { QVERIFY(form.WMQueryEndSession(false)); });
    QCOMPARE(f.desktop.shutdownUnblocks, 2);
    QVERIFY(f.dialogs.errors.isEmpty());
    QCOMPARE(form.trayBalloonText(), failure);
    QCOMPARE(errors, QStringLiteral("Dwellmark: ") + failure + QLatin1Char('\n'));
}

void PersistenceTest::autosaveWritesWithoutTouchingTheHotkey()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    auto* timer = form.findChild<QTimer*>(QStringLiteral("tmrAutosave"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 5 * 60 * 1000);
    track(form);
    registerHotkey(f, form);
    form.lblStartTime->setText(QStringLiteral("06:45"));
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    expectTrackedFilesWritten(f);
    QVERIFY(f.readFile(kSettings).contains("\r\nStartTime=06:45\r\n"));
    QCOMPARE(f.desktop.unregisterCount, 0);
    QVERIFY(f.dialogs.errors.isEmpty());
}

void PersistenceTest::autosaveFailureGoesToTheStatusBar()
{
    MainFormFixture f;
    QVERIFY(QDir().mkpath(f.path(kSettings)));
    TfrmMain& form = f.create();
    form.show();
    track(form);
    registerHotkey(f, form);
    auto* timer = form.findChild<QTimer*>(QStringLiteral("tmrAutosave"));
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(form.statusText(0),
             QStringLiteral("Autosave failed: Unable to write to ") + f.path(kSettings));
    expectTrackedFilesWritten(f);
    QVERIFY(f.dialogs.errors.isEmpty());
    QVERIFY(timer->isActive());

    // The next close still runs in full once the file can be written.
    QVERIFY(QDir().rmdir(f.path(kSettings)));
    QVERIFY(form.close());
    QVERIFY(f.readFile(kSettings).contains("[Points]"));
    QCOMPARE(f.desktop.unregisterCount, 1);
}

void PersistenceTest::autosaveIsOffWhilePurgeOnExitIsOn()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    track(form);
    form.cbxPurgeHistoryOnExit->setChecked(true);
    QVERIFY(QMetaObject::invokeMethod(form.findChild<QTimer*>(QStringLiteral("tmrAutosave")),
                                      "timeout"));
    QVERIFY(QDir(f.programFolder()).entryList(QDir::Files).isEmpty());
    QCOMPARE(form.ledger.dictWindows.size(), std::size_t{1});
}

void PersistenceTest::aFifoInPlaceOfADataFileIsSaidAndKept()
{
    const struct {
        const char* name;
        const char* error;  // the box at start-up; empty for none
    } cases[] = {
        {"windows.txt", "Cannot open file \"%1\". It is a FIFO, not a regular file"},
        {"temppointwindows.txt", "Cannot open file \"%1\". It is a FIFO, not a regular file"},
        {"windowpoints.txt", "Cannot open file \"%1\". It is a FIFO, not a regular file"},
        // An unreadable settings file reads as the defaults, as it always has; the close then
        // stops at it.
        {"dwellmark.ini", ""},
    };
    for (const auto& c : cases) {
        MainFormFixture f;
        const QString fifo = f.path(c.name);
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
        // Should the start-up block on the FIFO, its other end is opened after a while, so
        // that the test fails instead of hanging.
        std::promise<void> started;
        auto rescue = std::async(std::launch::async, [&, ready = started.get_future()]() mutable {
            if (ready.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return;
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        });
        TfrmMain& form = f.create();
        started.set_value();
        rescue.wait();
        const QStringList expected =
            *c.error ? QStringList{QString::fromUtf8(c.error).arg(fifo)} : QStringList();
        QCOMPARE(f.dialogs.errors, expected);

        form.show();
        track(form);
        const bool closed = form.close();
        QCOMPARE(closed, *c.error != '\0');
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(fifo).constData(), &st) == 0);
        QVERIFY2(S_ISFIFO(st.st_mode), c.name);
    }
}

namespace {

const QStringList kEveryFile = {"windows.txt", "applications.txt", "temppointwindows.txt",
                                "windowpoints.txt", kSettings};

// What each file holds before the run: valid, and none of it what the run saves.
QByteArray oldContent(const QString& name)
{
    static const QMap<QString, QByteArray> old = {
        {"windows.txt", "Old | old\r\n5\r\n08:00\r\n"},
        {"applications.txt", "old /usr/bin/old\r\n5\r\n08:00\r\n"},
        {"temppointwindows.txt", "Old | old\r\n7\r\n"},
        {"windowpoints.txt", "10pts 1min pos: Report.txt\r\n"},
        {kSettings, "[MainSettings]\r\nStartTime=07:00\r\n"},
    };
    return old.value(name);
}

// Makes the files of `names` in the fixture's folder read-only, each with its old content.
void makeReadOnly(const MainFormFixture& f, const QStringList& names)
{
    for (const QString& name : names) {
        f.writeFile(name, oldContent(name));
        QVERIFY(QFile::setPermissions(f.path(name), QFileDevice::ReadOwner |
                                                        QFileDevice::ReadGroup |
                                                        QFileDevice::ReadOther));
    }
}

// What saving says of each of the read-only files `names`, in the order the files are saved.
QStringList failuresFor(const MainFormFixture& f, const QStringList& names)
{
    QStringList failures;
    for (const QString& name : kEveryFile) {
        if (!names.contains(name)) continue;
        failures << (name == kSettings
                         ? QStringLiteral("Unable to write to ") + f.path(name)
                         : QStringLiteral("Cannot write file \"%1\". Permission denied")
                               .arg(f.path(name)));
    }
    return failures;
}

// The read-only files kept what they held; every other file holds the tracked state.
void expectOthersWritten(const MainFormFixture& f, const QStringList& readOnly)
{
    const QMap<QString, QByteArray> tracked = {
        {"windows.txt", "Report.txt - Editor | editor\r\n40\r\n09:05\r\n"},
        {"applications.txt", "editor /usr/bin/editor\r\n40\r\n09:05\r\n"},
        {"temppointwindows.txt", "Report.txt - Editor | editor\r\n57\r\n"},
        {"windowpoints.txt", ""},
    };
    for (const QString& name : kEveryFile) {
        if (readOnly.contains(name)) {
            QCOMPARE(f.readFile(name), oldContent(name));
        } else if (name == kSettings) {
            const QByteArray settings = f.readFile(name);
            QVERIFY2(settings.contains("\r\nTotalPositiveSeconds=120\r\n"), settings.constData());
        } else {
            QVERIFY2(QFile::exists(f.path(name)), qPrintable(name));
            QCOMPARE(f.readFile(name), tracked.value(name));
        }
    }
}

}  // namespace

void PersistenceTest::everyFileIsTriedAndEveryFailureSaid_data()
{
    QTest::addColumn<QStringList>("readOnly");
    for (const QString& name : kEveryFile) QTest::newRow(qPrintable(name)) << QStringList{name};
    QTest::newRow("windows.txt and the settings")
        << QStringList{QStringLiteral("windows.txt"), kSettings};
    QTest::newRow("the point files")
        << QStringList{QStringLiteral("temppointwindows.txt"), QStringLiteral("windowpoints.txt")};
    QTest::newRow("every file") << kEveryFile;
}

// A file the user made read-only (or one a full disk refuses) is kept whole and stops none of
// the others; the question at the close names every file that was not saved.
void PersistenceTest::everyFileIsTriedAndEveryFailureSaid()
{
    QFETCH(QStringList, readOnly);
    MainFormFixture f;
    makeReadOnly(f, readOnly);
    TfrmMain& form = f.create();
    form.show();
    track(form);
    registerHotkey(f, form);
    QVERIFY(!form.close());
    QCOMPARE(f.dialogs.questions, QStringList{failuresFor(f, readOnly).join(u'\n') +
                                              QStringLiteral("\n\nExit anyway?")});
    QVERIFY(f.dialogs.errors.isEmpty());
    QVERIFY(form.isVisible());
    expectOthersWritten(f, readOnly);
    QCOMPARE(f.desktop.unregisterCount, 0);
    for (const QString& name : readOnly) {
        QVERIFY(
            QFile::setPermissions(f.path(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
}

void PersistenceTest::sessionEndAndAutosaveTryEveryFileAndSayEveryFailure()
{
    const QStringList readOnly{QStringLiteral("windows.txt"), kSettings};
    {
        MainFormFixture f;
        makeReadOnly(f, readOnly);
        TfrmMain& form = f.create();
        track(form);
        const QStringList failures = failuresFor(f, readOnly);
        const QString errors =
            capturedStandardError([&] { QVERIFY(form.WMQueryEndSession(false)); });
        expectOthersWritten(f, readOnly);
        QVERIFY(f.dialogs.errors.isEmpty());
        QVERIFY(f.dialogs.questions.isEmpty());
        QCOMPARE(f.desktop.shutdownUnblocks, 1);
        QCOMPARE(form.trayBalloonText(), failures.join(u'\n'));
        QCOMPARE(errors, QStringLiteral("Dwellmark: ") +
                             failures.join(QStringLiteral("\nDwellmark: ")) + QLatin1Char('\n'));
        for (const QString& name : readOnly) {
            QVERIFY(QFile::setPermissions(f.path(name),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
    }
    {
        MainFormFixture f;
        makeReadOnly(f, readOnly);
        TfrmMain& form = f.create();
        track(form);
        QVERIFY(QMetaObject::invokeMethod(form.findChild<QTimer*>(QStringLiteral("tmrAutosave")),
                                          "timeout"));
        expectOthersWritten(f, readOnly);
        QCOMPARE(form.statusText(0), QStringLiteral("Autosave failed: ") +
                                         failuresFor(f, readOnly).join(QStringLiteral("; ")));
        for (const QString& name : readOnly) {
            QVERIFY(QFile::setPermissions(f.path(name),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
    }
}

void PersistenceTest::leftoverTemporaryFilesGoAtStartUp()
{
    MainFormFixture f;
    const QString gone = QString::number(endedProcessId());
    const QString running = QString::number(::getppid());
    const QStringList leftovers = {
        "windows.txt.~tmp" + gone + "-0", "applications.txt.~tmp" + gone + "-4",
        "temppointwindows.txt.~tmp" + gone + "-1", "windowpoints.txt.~tmp" + gone + "-2",
        "dwellmark.ini.~tmp" + gone + "-3"};
    const QStringList kept = {"windows.txt.~tmp" + running + "-0", "notes.txt.~tmp" + gone + "-0",
                              "windows.txt.~tmp" + gone};
    for (const QString& name : leftovers + kept) f.writeFile(name, "half a history");
    f.create();
    for (const QString& name : leftovers) QVERIFY2(!QFile::exists(f.path(name)), qPrintable(name));
    for (const QString& name : kept) QVERIFY2(QFile::exists(f.path(name)), qPrintable(name));
}

QTEST_MAIN(PersistenceTest)
#include "test_persistence.moc"
