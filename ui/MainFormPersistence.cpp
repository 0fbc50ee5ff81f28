// SPDX-License-Identifier: GPL-3.0-or-later
// When the window's state reaches the disk: the settings file, the start-up loads, the close
// sequence, the session end, the autosave and the purge.
#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <new>

#include "Dialogs.h"
#include "OsPath.h"
#include "ReportView.h"
#include "TMediaPlayer.h"
#include "UnitMainForm.h"
#include "core/history_file.h"
#include "core/point_files.h"
#include "core/settings.h"
#include "core/temporary_files.h"
#include "core/text_file.h"
#include "core/time_text.h"
#include "platform/desktop_notification.h"

using namespace dwellmark;

namespace {

const QString kWindowsFile = QStringLiteral("windows.txt");
const QString kApplicationsFile = QStringLiteral("applications.txt");
const QString kPointWindowsFile = QStringLiteral("temppointwindows.txt");

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// Sets a check box the way the settings loader does: its click reaction runs once when the
// state changes, as a user's click would, whether the reaction is wired to clicks or to
// toggles.
template <class Reaction>
void assignChecked(QAbstractButton* box, bool checked, Reaction&& reaction)
{
    if (box->isChecked() == checked) return;
    {
        const QSignalBlocker quiet(box);
        box->setChecked(checked);
    }
    reaction();
}

core::Settings settingsFromControls(const TfrmMain& form)
{
    core::Settings s;
    s.minimizeToTray = form.cbxMinimizeToTray->isChecked();
    s.alwaysOnTop = form.cbxAlwaysOnTop->isChecked();
    s.startHiddenInTray = form.cbxStartHiddenInTray->isChecked();
    s.purgeAllHistoryOnExit = form.cbxPurgeHistoryOnExit->isChecked();
    s.playSoundMinuteToPlay = form.cbxMinuteToPlay->isChecked();
    s.minuteToPlay = form.edtMinuteToPlay->value();
    s.soundFileMinuteToPlay = form.edtSoundMinuteToPlay->text().toStdU16String();
    s.sortByTimeSpent = form.rdoSortByTimeSpent->isChecked();
    s.pauseLiveData = form.cbxPauseLiveData->isChecked();
    s.startTime = form.lblStartTime->text().toStdU16String();
    s.totalPoints = form.spineditTotalPoints->value();
    s.totalPositiveSeconds = form.totalPositiveSeconds;
    s.totalNegativeSeconds = form.totalNegativeSeconds;
    s.showBalloonHints = form.cbxShowBalloonHint->isChecked();
    s.playSoundPositiveWindow = form.cbxPlaySoundPositiveWindow->isChecked();
    s.soundPositiveWindowFileName = form.edtSoundPositiveWindow->text().toStdU16String();
    s.playSoundNegativeWindow = form.cbxPlaySoundNegativeWindow->isChecked();
    s.soundNegativeWindowFileName = form.edtSoundNegativeWindow->text().toStdU16String();
    return s;
}

}  // namespace

void TfrmMain::connectPersistenceHandlers()
{
    connect(btnPurge, &QPushButton::clicked, this, [this] { btnPurgeClick(true); });

    const QPointer<TfrmMain> self(this);
    desktop_.setSessionEndHandler([self](bool critical) {
        if (self) self->WMQueryEndSession(critical);
    });

    tmrAutosave = new QTimer(this);
    tmrAutosave->setObjectName(QStringLiteral("tmrAutosave"));
    tmrAutosave->setInterval(kAutosaveIntervalMs);
    connect(tmrAutosave, &QTimer::timeout, this, &TfrmMain::tmrAutosaveTimer);
    tmrAutosave->start();
}

// ---- Settings file ------------------------------------------------------------------------

void TfrmMain::LoadSettings()
{
    staticBit->setText(QStringLiteral("64bit"));
    const core::Settings s = core::ReadSettings(core::IniFile(osPath(settingsFilePath())),
                                                programFolder_.toStdU16String());

    assignChecked(cbxPauseLiveData, s.pauseLiveData, [this] { cbxPauseLiveDataClick(); });
    btnRefresh->setEnabled(cbxPauseLiveData->isChecked());

    QRadioButton* sortButton = s.sortByTimeSpent ? rdoSortByTimeSpent : rdoSortByLastAccess;
    if (!sortButton->isChecked()) {
        {
            const QSignalBlocker quietTime(rdoSortByTimeSpent);
            const QSignalBlocker quietAccess(rdoSortByLastAccess);
            sortButton->setChecked(true);  // unchecks the other one
        }
        if (s.sortByTimeSpent)
            rdoSortByTimeSpentClick();
        else
            rdoSortByLastAccessClick();
    }

    cbxMinimizeToTray->setChecked(s.minimizeToTray);
    assignChecked(cbxAlwaysOnTop, s.alwaysOnTop, [this] { cbxAlwaysOnTopClick(); });
    cbxStartHiddenInTray->setChecked(s.startHiddenInTray);
    cbxPurgeHistoryOnExit->setChecked(s.purgeAllHistoryOnExit);
    desktop_.setStaysOnTop(winId(), cbxAlwaysOnTop->isChecked());

    spineditTotalPoints->setValue(s.totalPoints);
    totalPositiveSeconds = s.totalPositiveSeconds;
    totalNegativeSeconds = s.totalNegativeSeconds;
    lblEconomizedTime->setText(
        QString::fromStdU16String(core::TotalSecToHMS(totalPositiveSeconds)));
    lblWastedTime->setText(QString::fromStdU16String(core::TotalSecToHMS(totalNegativeSeconds)));

    // A sound file's text that changes runs its change reaction (the missing-file mark) once;
    // one that stays as it was (an empty value into the empty box) is no change.
    auto assignSoundFile = [this](QLineEdit* edit, const std::u16string& text) {
        const QString path = QString::fromStdU16String(text);
        if (edit->text() == path) return;
        {
            const QSignalBlocker quiet(edit);
            edit->setText(path);
        }
        edtSoundMinuteToPlayChange(edit);
    };
    cbxShowBalloonHint->setChecked(s.showBalloonHints);
    cbxPlaySoundPositiveWindow->setChecked(s.playSoundPositiveWindow);
    assignSoundFile(edtSoundPositiveWindow, s.soundPositiveWindowFileName);
    cbxPlaySoundNegativeWindow->setChecked(s.playSoundNegativeWindow);
    assignSoundFile(edtSoundNegativeWindow, s.soundNegativeWindowFileName);
    openPlayerOnExistingFile(mediaPositiveSound, edtSoundPositiveWindow->text());
    openPlayerOnExistingFile(mediaNegativeSound, edtSoundNegativeWindow->text());

    cbxMinuteToPlay->setChecked(s.playSoundMinuteToPlay);
    edtMinuteToPlay->setValue(s.minuteToPlay);
    assignSoundFile(edtSoundMinuteToPlay, s.soundFileMinuteToPlay);
    openPlayerOnExistingFile(mediaMinuteToPlay, edtSoundMinuteToPlay->text());

    lblStartTime->setText(QString::fromStdU16String(s.startTime));

    // Start at login lives in the autostart entry, not in the settings file.
    const bool startsAtLogin = desktop_.autostartCommand() == autostartCommand();
    assignChecked(cbxStartWithWindows, startsAtLogin, [this] { cbxStartWithWindowsClick(); });

    SortRefreshRichEdits();
    startupLoading_ = false;
}

void TfrmMain::openPlayerOnExistingFile(TMediaPlayer* player, const QString& path)
{
    if (!QFileInfo(path).isFile()) return;
    player->setFileName(path);
    if (!player->open()) dialogs_.showError(player->errorString());
}

void TfrmMain::SaveSettings()
{
    core::IniFile file(osPath(settingsFilePath()));
    core::WriteSettings(file, settingsFromControls(*this));
}

// ---- Start-up loads -----------------------------------------------------------------------

void TfrmMain::loadDataFiles()
{
    startupLoading_ = true;
    // A save that was killed leaves its temporary file behind, as large as the history.
    core::RemoveLeftoverTemporaryFiles(
        osPath(dataFolder_),
        {osPath(kWindowsFile), osPath(kApplicationsFile), osPath(kPointWindowsFile),
         osPath(QStringLiteral("windowpoints.txt")),
         osPath(QFileInfo(settingsFilePath()).fileName())});
    // A file that is there but cannot be read is said at once and then left alone by every
    // save of this run, so that the history it holds is not replaced by the little gathered
    // since start-up.
    auto load = [this](const QString& name, auto&& read) {
        const std::string path = osPath(dataFilePath(name));
        if (!core::FileExists(path)) return;
        try {
            read(path);
        } catch (const std::bad_alloc&) {
            unreadableDataFiles_ << name;
            dialogs_.showError(QStringLiteral("Cannot read file \"%1\". Not enough memory")
                                   .arg(QString::fromStdString(path)));
        } catch (const std::exception& error) {
            unreadableDataFiles_ << name;
            dialogs_.showError(errorText(error));
        }
    };
    auto loadHistory = [this](core::CountMap& counts, core::TextMap& lastAccess) {
        return [this, &counts, &lastAccess](const std::string& path) {
            const core::HistoryLoadResult result = core::LoadFromFile(counts, lastAccess, path);
            if (!result.invalid) return;
            dialogs_.showMessage(result.message.empty()
                                     ? QStringLiteral("Invalid file")
                                     : QString::fromStdU16String(result.message));
        };
    };
    load(kWindowsFile, loadHistory(ledger.dictWindows, ledger.dictWindowsLastAccess));
    load(kApplicationsFile,
         loadHistory(ledger.dictApplications, ledger.dictApplicationsLastAccess));
    load(kPointWindowsFile, [this](const std::string& path) {
        core::LoadPointWindowsFromFile(ledger.dictPointWindows, path);
    });
}

// ---- Close sequence, session end, autosave ------------------------------------------------

void TfrmMain::saveAllFiles()
{
    // Nothing has been gathered yet, and the controls do not hold the settings yet.
    if (startupLoading_) return;
    if (cbxPurgeHistoryOnExit->isChecked()) {
        btnPurgeClick(false);
    } else {
        auto save = [this](const QString& name, auto&& write) {
            if (!unreadableDataFiles_.contains(name)) write(osPath(dataFilePath(name)));
        };
        save(kWindowsFile, [this](const std::string& path) {
            core::SaveToFile(ledger.dictWindows, ledger.dictWindowsLastAccess, path);
        });
        save(kApplicationsFile, [this](const std::string& path) {
            core::SaveToFile(ledger.dictApplications, ledger.dictApplicationsLastAccess, path);
        });
        save(kPointWindowsFile, [this](const std::string& path) {
            core::SavePointWindowsToFile(ledger.dictPointWindows, path);
        });
    }
    SaveRuleListToFile();
    SaveSettings();
}

bool TfrmMain::runCloseSequence()
{
    try {
        saveAllFiles();
    } catch (const std::exception& error) {
        dialogs_.showError(errorText(error));
        return false;
    }
    if (hotkeyRegistered) desktop_.unregisterHotkey(winId(), kHotkeyId);
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!runCloseSequence()) {
        event->ignore();
        return;
    }
    event->accept();
    // The program ends with its main window, also when the window was hidden in the tray.
    QCoreApplication::exit(0);
}

bool TfrmMain::closeAndQuit()
{
    return close();
}

bool TfrmMain::WMQueryEndSession(bool critical)
{
    // The session may always end; with no time left nothing is saved.
    if (critical) return true;
    desktop_.beginShutdownBlock(u"Saving settings...");
    QString failure;
    try {
        // The hotkey stays registered: another program may still cancel the end.
        saveAllFiles();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    desktop_.endShutdownBlock();
    // No box: one that nobody answers would hold the end of the session until the system
    // kills the program.
    if (!failure.isEmpty()) reportSessionEndFailure(failure);
    return true;
}

void TfrmMain::reportSessionEndFailure(const QString& failure)
{
    std::fprintf(stderr, "Dwellmark: %s\n", failure.toLocal8Bit().constData());
    std::fflush(stderr);
    const bool inTray = QSystemTrayIcon::supportsMessages() && TrayIcon1->isVisible();
    showTrayBalloon(failure, true);
    if (!inTray) platform::sendDesktopNotification(QStringLiteral("Dwellmark"), failure);
}

void TfrmMain::tmrAutosaveTimer()
{
    // With purge on exit the user wants no history on disk.
    if (cbxPurgeHistoryOnExit->isChecked()) return;
    try {
        saveAllFiles();
    } catch (const std::exception& error) {
        setStatusText(0, QStringLiteral("Autosave failed: ") + errorText(error));
    }
}

// ---- Purge ----------------------------------------------------------------------------------

void TfrmMain::btnPurgeClick(bool fromUser)
{
    if (fromUser &&
        !dialogs_.askYesNo(QStringLiteral("Delete All History"),
                           QStringLiteral("Are you sure you wish to permanently delete your Window "
                                          "and Application History?\nThis cannot be undone."))) {
        return;
    }
    ledger.dictWindows.clear();
    ledger.dictApplications.clear();
    ledger.dictWindowsLastAccess.clear();
    ledger.dictApplicationsLastAccess.clear();
    ledger.dictPointWindows.clear();

    for (const QString& name : {kWindowsFile, kApplicationsFile, kPointWindowsFile}) {
        const QString path = dataFilePath(name);
        if (QFileInfo(path).isFile()) QFile::remove(path);
        // Whatever stands there now, the user asked for it to go: later saves may replace it.
        unreadableDataFiles_.removeAll(name);
    }

    rchWindows->clearLines();
    rchApplications->clearLines();
    totalPositiveSeconds = 0;
    totalNegativeSeconds = 0;
    lblEconomizedTime->setText(QStringLiteral("00:00:00"));
    lblWastedTime->setText(QStringLiteral("00:00:00"));
    setStatusText(0, QStringLiteral("History purged."));
    const platform::LocalTime now = desktop_.localTime();
    lblStartTime->setText(QString::fromStdU16String(core::LastAccessText(now.hour, now.minute)));
}
