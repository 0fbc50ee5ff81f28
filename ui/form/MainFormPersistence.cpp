// SPDX-License-Identifier: GPL-3.0-or-later
// When the window's state reaches the disk: the settings file, the start-up loads, the close
// sequence, the session end, the autosave and the purge.
#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <new>

#include "Dialogs.h"
#include "OsPath.h"
#include "UnitMainForm.h"
#include "core/history_file.h"
#include "core/point_files.h"
#include "core/settings.h"
#include "core/temporary_files.h"
#include "core/text_file.h"
#include "core/time_text.h"
#include "days/AwayOption.h"
#include "platform/system_services.h"
#include "widgets/ReportView.h"
#include "widgets/TMediaPlayer.h"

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
    s.setAwayApart = form.awayOption()->setAwayApartToSave();
    s.awayMinutes = form.awayOption()->awayMinutesToSave();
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
    // Before the close that ends the program: Windows' session end (see sessionEnding_).
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { sessionEnding_ = true; });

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
    const bool firstStart = !QFileInfo::exists(settingsFilePath());
    // Paths as the system writes them, so that Windows shows and keeps backslashes.
    const core::Settings s =
        core::ReadSettings(core::IniFile(osPath(settingsFilePath())),
                           QDir::toNativeSeparators(programFolder_).toStdU16String());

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
    showFittedText(lblEconomizedTime,
                   QString::fromStdU16String(core::TotalSecToHMS(totalPositiveSeconds)));
    showFittedText(lblWastedTime,
                   QString::fromStdU16String(core::TotalSecToHMS(totalNegativeSeconds)));

    // A sound file's text that changes runs its change reaction (the missing-file mark) once;
    // one that stays as it was (an empty value into the empty box) is no change.
    auto assignSoundFile = [this](QLineEdit* edit, const std::u16string& text) {
        const QString path = QDir::toNativeSeparators(QString::fromStdU16String(text));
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

    // A first start tracks from now: "00:00" would claim a day that was never watched.
    if (firstStart) {
        const platform::LocalTime now = desktop_.localTime();
        showFittedText(lblStartTime,
                       QString::fromStdU16String(core::LastAccessText(now.hour, now.minute)));
    } else {
        showFittedText(lblStartTime, QString::fromStdU16String(s.startTime));
    }

    awayOption_->load(s.setAwayApart, s.awayMinutes);
    armAwayWatch();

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
         osPath(QString::fromStdU16String(std::u16string(core::kPrivacyFileName))),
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

QStringList TfrmMain::saveAllFiles()
{
    // Nothing has been gathered yet, and the controls do not hold the settings yet.
    if (startupLoading_) return {};
    // Each file on its own: one that cannot be written (made read-only, a full disk) keeps its
    // old contents and stops none of the others.
    QStringList failures;
    auto attempt = [&failures](auto&& step) {
        try {
            step();
        } catch (const std::exception& error) {
            failures << errorText(error);
        }
    };
    if (cbxPurgeHistoryOnExit->isChecked()) {
        attempt([this] { btnPurgeClick(false); });
    } else {
        // The journal before the history: a kill between them leaves the journal ahead of the
        // history, never behind it, and one during the journal's write tears only samples the
        // history has not saved either.
        attempt([this] { appendJournal(); });
        auto save = [this, &attempt](const QString& name, auto&& write) {
            if (unreadableDataFiles_.contains(name)) return;
            attempt([&] { write(osPath(dataFilePath(name))); });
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
    attempt([this] { SaveRuleListToFile(); });
    attempt([this] { SaveSettings(); });
    return failures;
}

bool TfrmMain::runCloseSequence()
{
    const QStringList failures = saveAllFiles();
    // The user asked to end the program: what could not be saved is said, and the choice to
    // end anyway is theirs, so that no unwritable file can keep the program from ending.
    if (!failures.isEmpty() &&
        !dialogs_.askYesNo(windowTitle(),
                           failures.join(QLatin1Char('\n')) + QStringLiteral("\n\nExit anyway?"))) {
        return false;
    }
    if (hotkeyRegistered) desktop_.unregisterHotkey(winId(), kHotkeyId);
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // A second close while the question of the first is open (the tray's "Exit" again) waits
    // for that answer.
    if (closing_) {
        event->ignore();
        return;
    }
    if (sessionEnding_) {
        // The session ends: what the query saved a moment ago stands, what fails is told
        // without a box that would hold up the logout, and the program ends.
        constexpr qint64 kSameEndMs = 60 * 1000;
        if (!sessionEndSaved_.isValid() || sessionEndSaved_.elapsed() > kSameEndMs) {
            const QStringList failures = saveAllFiles();
            if (!failures.isEmpty()) reportSessionEndFailures(failures);
        }
        if (hotkeyRegistered) desktop_.unregisterHotkey(winId(), kHotkeyId);
        event->accept();
        QCoreApplication::exit(0);
        return;
    }
    bool ends = false;
    {
        const QScopedValueRollback<bool> closing(closing_, true);
        ends = runCloseSequence();
    }
    if (!ends) {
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
    // The hotkey stays registered: another program may still cancel the end.
    const QStringList failures = saveAllFiles();
    sessionEndSaved_.start();
    desktop_.endShutdownBlock();
    // No box: one that nobody answers would hold the end of the session until the system
    // kills the program.
    if (!failures.isEmpty()) reportSessionEndFailures(failures);
    return true;
}

void TfrmMain::reportSessionEndFailures(const QStringList& failures)
{
    for (const QString& failure : failures)
        std::fprintf(stderr, "Dwellmark: %s\n", failure.toLocal8Bit().constData());
    std::fflush(stderr);
    const QString text = failures.join(QLatin1Char('\n'));
    const bool inTray = QSystemTrayIcon::supportsMessages() && TrayIcon1->isVisible();
    showTrayBalloon(text, true);
    if (!inTray) platform::notifyUser(QStringLiteral("Dwellmark"), text);
}

void TfrmMain::tmrAutosaveTimer()
{
    // With purge on exit the user wants no history on disk.
    if (cbxPurgeHistoryOnExit->isChecked()) return;
    const QStringList failures = saveAllFiles();
    if (!failures.isEmpty()) {
        setStatusText(0, QStringLiteral("Autosave failed: ") + failures.join(QStringLiteral("; ")));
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
    purgeJournal();

    rchWindows->clearLines();
    rchApplications->clearLines();
    totalPositiveSeconds = 0;
    totalNegativeSeconds = 0;
    showFittedText(lblEconomizedTime, QStringLiteral("00:00:00"));
    showFittedText(lblWastedTime, QStringLiteral("00:00:00"));
    setStatusText(0, QStringLiteral("History purged."));
    const platform::LocalTime now = desktop_.localTime();
    showFittedText(lblStartTime,
                   QString::fromStdU16String(core::LastAccessText(now.hour, now.minute)));
}
