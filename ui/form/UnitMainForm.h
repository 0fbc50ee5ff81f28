// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/journal/journal_line.h"
#include "core/privacy/privacy_filter.h"
#include "core/regex_matcher.h"
#include "core/sampling_tick.h"
#include "core/text_file.h"
#include "core/tracking_pause.h"
#include "core/usage_ledger.h"
#include "platform/desktop.h"
#include "startup/DataFolder.h"

class AwayOption;
class DaysPage;
class PrivacyPage;
class Dialogs;
namespace dwellmark::core {
class Journal;
class LiveReport;
}  // namespace dwellmark::core
class ReportView;
class TMediaPlayer;
class TextFitRow;
class QAction;
class QCheckBox;
class QGroupBox;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QToolButton;

// The one main window. It owns every control, the usage ledger and the run-time fields for
// the whole run; each handler is named after its control and event.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // `programFile` is the full path of the running program. The data files live in
    // `dataFolder` (beside the program when empty), and the settings file there is named after
    // the program with the extension ".ini".
    TfrmMain(dwellmark::platform::Desktop& desktop, Dialogs& dialogs, const QString& programFile,
             const DataFolderChoice& dataFolder = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    static constexpr int kHotkeyId = 100;
    static constexpr int kTickIntervalMs = 3000;
    // Room kept below the last control of a page, and right of the bottom panel's last one.
    static constexpr int kFitMargin = 4;

    // ---- Paths --------------------------------------------------------------------------
    QString programFile() const { return programFile_; }
    // Folder of the program file, with its trailing separator.
    QString programFolder() const { return programFolder_; }
    // Folder of the data files and the settings file, with its trailing separator.
    QString dataFolder() const { return dataFolder_; }
    QString dataFilePath(const QString& fileName) const { return dataFolder_ + fileName; }
    QString settingsFilePath() const;
    // What the autostart entry must start for a login to continue this history: the program,
    // and the data folder when it was named with --data-dir.
    dwellmark::platform::AutostartCommand autostartCommand() const;

    // ---- Status bar ---------------------------------------------------------------------
    void setStatusText(int panel, const QString& text);
    // A notice of the start-up in panel 0, after any other start-up notice and set apart
    // from it by kNoticeSeparator; pointing at the panel lists them whole, one a line. They
    // stand until the user's first switch of window, so that the first tick does not hide
    // them.
    void sayAtStartUp(const QString& text);
    static constexpr QStringView kNoticeSeparator = u"  \u00B7  ";
    // Shows a time or total in `label`, which takes its text's width and makes room for it in
    // its row.
    void showFittedText(QLabel* label, const QString& text);
    QString statusText(int panel) const;

    // ---- Tray icon state (index into imglstIcons, hint and balloon text) -----------------
    int trayIconIndex() const { return trayIconIndex_; }
    void setTrayIconIndex(int index);
    QString trayHint() const { return trayHint_; }
    void setTrayHint(const QString& hint);
    QString trayBalloonText() const { return trayBalloonText_; }
    void showTrayBalloon(const QString& text, bool show);
    // How many balloons the tray was asked to show (it shows them where it can).
    int trayBalloonsAsked() const { return trayBalloonsAsked_; }

    // ---- Operations ---------------------------------------------------------------------
    void eventSwitchWindow(const std::u16string& previousKey, std::int32_t previousSeconds,
                           const std::u16string& newKey);
    void GainLosePointWindowMatch(const std::u16string& windowKey, std::int32_t& pointSeconds,
                                  bool windowSwitched);
    void SortRefreshRichEdits();
    void LoadSettings();
    // Throws std::runtime_error with the message to show when a key cannot be written.
    void SaveSettings();
    // Runs the close sequence. When a file could not be saved, says which and asks whether to
    // exit anyway; false when the user chose to stay.
    bool runCloseSequence();
    // Requests of a later start (dwellmark --show, dwellmark --find TEXT): bring the window
    // forward from wherever it is; or, as the hotkey does, with the find box ready and the
    // text typed into it.
    void showOnRequest();
    void findOnRequest(const QString& text);
    // Closes the main window, which runs the close sequence and then ends the program; when a
    // file cannot be saved the user chooses between ending anyway and staying (false). The
    // tray's "Exit" uses this.
    bool closeAndQuit();

    // ---- Controls (objectName == member name) --------------------------------------------
    QWidget* Panel1 = nullptr;
    QTabWidget* TabbedNotebook1 = nullptr;
    ReportView* rchWindows = nullptr;
    ReportView* rchApplications = nullptr;
    // "Days" page
    DaysPage* daysPage = nullptr;
    // "Privacy" page
    PrivacyPage* privacyPage = nullptr;

    // "Points" page
    QWidget* Panel3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QSpinBox* spineditTotalPoints = nullptr;
    QPushButton* btnClearPoints = nullptr;
    QCheckBox* cbxShowBalloonHint = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* lblEconomizedTime = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* lblWastedTime = nullptr;
    QCheckBox* cbxPlaySoundPositiveWindow = nullptr;
    TMediaPlayer* mediaPositiveSound = nullptr;
    QLineEdit* edtSoundPositiveWindow = nullptr;
    QToolButton* btnLoadSoundPositiveWindow = nullptr;
    QCheckBox* cbxPlaySoundNegativeWindow = nullptr;
    TMediaPlayer* mediaNegativeSound = nullptr;
    QLineEdit* edtSoundNegativeWindow = nullptr;
    QToolButton* btnLoadSoundNegativeWindow = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* edtWindowPoint = nullptr;
    QCheckBox* cbxPointWindowRegex = nullptr;
    QLabel* Label6 = nullptr;
    QSpinBox* spineditWindowPoints = nullptr;
    QLabel* Label4 = nullptr;
    QSpinBox* spineditWindowMinutes = nullptr;
    QPushButton* btnAddWindowPoints = nullptr;
    QListWidget* lstbxWindowPoints = nullptr;

    // "Settings" page
    QCheckBox* cbxMinimizeToTray = nullptr;
    QCheckBox* cbxAlwaysOnTop = nullptr;
    QCheckBox* cbxStartWithWindows = nullptr;
    QCheckBox* cbxStartHiddenInTray = nullptr;
    QCheckBox* cbxPurgeHistoryOnExit = nullptr;
    QLabel* Label12 = nullptr;
    QKeySequenceEdit* hotkeyFindActivateWindow = nullptr;
    QCheckBox* cbxMinuteToPlay = nullptr;
    QSpinBox* edtMinuteToPlay = nullptr;
    QLabel* Label7 = nullptr;
    TMediaPlayer* mediaMinuteToPlay = nullptr;
    QLineEdit* edtSoundMinuteToPlay = nullptr;
    QToolButton* btnMinuteToPlayLoad = nullptr;

    // "About" page
    QLabel* Image1 = nullptr;
    QLabel* sttextLabel = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* staticVersionNumber = nullptr;
    QLabel* staticBit = nullptr;
    QPlainTextEdit* memoAbout = nullptr;
    QPushButton* btnCheckForUpdates = nullptr;
    QLabel* Label1 = nullptr;

    // Bottom panel
    QWidget* Panel2 = nullptr;
    QCheckBox* cbxPauseLiveData = nullptr;
    QPushButton* btnRefresh = nullptr;
    QRadioButton* rdoSortByTimeSpent = nullptr;
    QRadioButton* rdoSortByLastAccess = nullptr;
    QPushButton* btnPurge = nullptr;
    QLabel* lblStartTime = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* lblEndTime = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* edtFindActivateWindow = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 2> statusPanels{};

    // Components without a place on screen
    QTimer* Timer1 = nullptr;
    QTimer* tmrStartup = nullptr;
    QSystemTrayIcon* TrayIcon1 = nullptr;
    std::array<QIcon, 5> imglstIcons;
    QMenu* popupTrayMenu = nullptr;
    QAction* Restore1 = nullptr;
    QAction* TodaysReport1 = nullptr;
    QAction* Exit1 = nullptr;
    // The tray's "Pause tracking" submenu and its items.
    QMenu* popupPauseTracking = nullptr;
    QAction* PauseTracking15 = nullptr;
    QAction* PauseTracking60 = nullptr;
    QAction* PauseTrackingUntilResumed = nullptr;
    QAction* ResumeTracking1 = nullptr;
    QMenu* popupRichWindows = nullptr;
    QMenu* popupRichApplications = nullptr;
    QMenu* popupWindowPoints = nullptr;
    QAction* Delete2 = nullptr;
    QAction* EditUndo1 = nullptr;
    QAction* EditCut1 = nullptr;
    QAction* EditCopy1 = nullptr;
    QAction* EditPaste1 = nullptr;
    QAction* EditDelete1 = nullptr;
    QAction* EditSelectAll1 = nullptr;

    // ---- Usage ledger and run-time fields --------------------------------------------------
    dwellmark::core::UsageLedger ledger;
    dwellmark::core::TickState tick;
    std::int32_t totalPositiveSeconds = 0;
    std::int32_t totalNegativeSeconds = 0;
    bool hotkeyRegistered = false;

    // ---- Time set apart (MainFormTimeApart.cpp) ------------------------------------------
    // The away option's controls; the window builds them, the page that shows them places
    // them.
    AwayOption* awayOption() const { return awayOption_; }
    // Charges samples to nothing for `seconds` from now, or until resumed when 0.
    void pauseTracking(int seconds);
    void resumeTracking();
    bool trackingPaused() const;

public slots:
    // ---- Event handlers ---------------------------------------------------------------------
    void FormCreate();
    void Timer1Timer();
    void tmrStartupTimer();
    void WMHotKey(int id);
    // The desktop session asks to end. Always answers that it may (true).
    bool WMQueryEndSession(bool critical);
    void spineditWindowPointsKeyDown(int key);
    void btnAddWindowPointsClick();
    void Delete2Click();
    void btnClearPointsClick();
    void btnLoadSoundPositiveWindowClick();
    void btnLoadSoundNegativeWindowClick();
    void btnMinuteToPlayLoadClick();
    void edtSoundMinuteToPlayChange(QLineEdit* sender);
    void cbxAlwaysOnTopClick();
    void cbxStartWithWindowsClick();
    void btnRegisterClick();
    void cbxPauseLiveDataClick();
    void btnRefreshClick();
    void rdoSortByTimeSpentClick();
    void rdoSortByLastAccessClick();
    // `fromUser` false is the close sequence's purge: no question.
    void btnPurgeClick(bool fromUser = true);
    void edtFindActivateWindowKeyDown(int key);
    void Restore1Click();
    // Writes today's HTML report (as --report today --format html) to a private temporary
    // file and opens it in the default browser.
    void TodaysReport1Click();
    void Exit1Click();
    void ApplicationEvents1Minimize();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    // Scroll areas, growth and a minimum size, so that the design fits any window size.
    void fitLayout();
    // The width of a notebook page at the design size. The right-hand gaps of the controls
    // that stretch or hold right are measured against it.
    static constexpr int kDesignPageWidth = 695;
    // The rows whose labels show times and totals, and the blank place under the status
    // bar's total time (its panel keeps to it).
    std::vector<TextFitRow*> textRows_;
    QWidget* statusTotalPlace_ = nullptr;
    void connectHandlers();
    // Each feature wires its own controls (MainForm<Feature>.cpp).
    void connectReportHandlers();
    void connectPointHandlers();
    void connectPersistenceHandlers();
    void connectShellHandlers();
    void connectKeyboardAndReaders();
    // Once every scroll area exists (the pages' come with the fit).
    void nameScrollBars();
    // Start-up loads: the history and point-progress files (constructor), the rule list
    // (after LoadSettings).
    void loadDataFiles();
    void loadRuleList();
    // ---- tick ----
    // A sound being opened inside the tick spins a local event loop; a tick that fired there
    // must not run inside the one still in progress.
    bool tickRunning_ = false;
    // The tick's steps that need the foreground window: charge it, score it, show its time.
    void sampleForegroundWindow(const dwellmark::platform::LocalTime& now);
    // Where the foreground cannot be sampled: whether the tick has said so, and what status
    // panel 0 showed when the last tick ended.
    bool unavailableSaid_ = false;
    // Panel 0 shows what the start-up said (sayAtStartUp), which the first tick's switch to
    // the first window does not replace.
    bool startupNoticeStands_ = false;
    QStringList startupNotices_;
    QString statusAtLastTick_;
    // The two views kept in order as the ledger changes; made at the first refresh.
    std::shared_ptr<dwellmark::core::LiveReport> windowsReport_;
    std::shared_ptr<dwellmark::core::LiveReport> applicationsReport_;

    dwellmark::platform::Desktop& desktop_;
    Dialogs& dialogs_;
    QString programFile_;
    QString programFolder_;
    QString dataFolder_;
    // Named with --data-dir, so that a start at login is given it too.
    bool dataFolderRequested_ = false;
    int trayIconIndex_ = 0;
    QString trayHint_;
    QString trayBalloonText_;
    int trayBalloonsAsked_ = 0;

    // ---- persistence ----
    // How often the history, point and settings files are saved while purge on exit is off,
    // so that a crash or a kill loses minutes, not the day.
    static constexpr int kAutosaveIntervalMs = 5 * 60 * 1000;
    QTimer* tmrAutosave = nullptr;
    Q_SLOT void tmrAutosaveTimer();
    // Purge or save the history and point progress, write the rule list and the settings:
    // everything of the close sequence but the hotkey. Every step is tried; the errors of
    // those that failed come back, in the order of the steps.
    QStringList saveAllFiles();
    // Saves at the end of the session failed: said on standard error and in a notification
    // (the tray balloon where there is a tray), never in a box that would hold the session.
    void reportSessionEndFailures(const QStringList& failures);
    // The close sequence is running (its question may be open).
    bool closing_ = false;
    // Windows' session end: Qt answers its last message by closing every window (after
    // aboutToQuit), which must neither save a second time nor ask anything.
    bool sessionEnding_ = false;
    // When the session-end query last saved everything; invalid before.
    QElapsedTimer sessionEndSaved_;
    void openPlayerOnExistingFile(TMediaPlayer* player, const QString& path);
    // Data files that exist but could not be read at start-up: no save replaces them, so
    // the history they hold is not overwritten by the little gathered since.
    QStringList unreadableDataFiles_;
    // From the first data file to the end of LoadSettings. A message box shown meanwhile runs
    // the event loop, where an autosave or a session end would write half-loaded state.
    bool startupLoading_ = false;

    // ---- time set apart (MainFormTimeApart.cpp) ----
    void connectTimeApartHandlers();
    // Where this tick's sample goes: its window, or nothing (paused, away).
    dwellmark::core::SampleCharge sampleChargeNow();
    // A sample charged to nothing: only the journal marks the span.
    void chargeToNothing(dwellmark::core::SampleCharge charge,
                         const dwellmark::platform::LocalTime& now);
    // Tells the desktop how long to wait before the user counts as away (0: not watching).
    void armAwayWatch();
    // The tray hint is the points' hint and, while paused, until when.
    void showPauseInTrayHint();
    AwayOption* awayOption_ = nullptr;
    dwellmark::core::TrackingPause trackingPause_;
    int awayArmedSeconds_ = 0;
    QString trayBaseHint_;
    QString pauseHint_;

    // ---- day journal (MainFormJournal.cpp) ----
    // Opens this machine's journal ([Days] Machine, else the host name); a refused name is
    // said at start.
    void startJournal();
    // The tick's sample: which rules of which sign matched it.
    void recordJournalSample(const std::u16string& windowKey,
                             const std::u16string& executableFileName,
                             const std::u16string& imagePath, bool positive, bool negative);
    // Appends the samples that wait to the day files. Throws dwellmark::core::FileError.
    void appendJournal();
    Q_SLOT void appendJournalAtDayEnd();
    // Removes this machine's journal and forgets what waits.
    void purgeJournal();
    // A sample charged to nothing: away, paused or private.
    void recordJournalSpan(dwellmark::core::JournalKind kind);
    // Reads the privacy rules and follows the page's changes; the tick screens every sample
    // through them before its title goes anywhere.
    void startPrivacy();
    dwellmark::core::PrivacyFilter privacy_;
    std::unique_ptr<dwellmark::core::Journal> journal_;
    friend struct JournalBenchAccess;  // the tick's cost with and without the journal
    void connectDaysHandlers();
    // The last report "Today's report" wrote; the next one replaces it.
    QString todaysReportFile_;

    // ---- points ----
    // Writes the rule list to windowpoints.txt in the encoding it was read in (the ANSI code
    // page when none was read). Throws dwellmark::core::FileError. The close sequence calls it.
    Q_INVOKABLE void SaveRuleListToFile();
    // The rule list's entries in list order.
    std::vector<std::u16string> ruleEntries() const;
    void insertRuleEntry(const std::u16string& entry);
    void playRuleSound(TMediaPlayer* player, const QString& fileName);
    // Compiled rule patterns, kept across ticks; each troublesome pattern is reported once.
    dwellmark::core::RegexMatcher pointMatcher_;
    dwellmark::core::TextEncoding ruleListEncoding_ = dwellmark::core::TextEncoding::Ansi;
    // windowpoints.txt was there at start-up but could not be read: it is not replaced, so
    // the rules it holds survive.
    bool ruleListUnreadable_ = false;

    // ---- desktop shell ----
    friend class ShellTestAccess;  // scripts the tray's presence in tests
    // Brings the window back from the tray, the taskbar or behind other windows; the tray and
    // the hotkey share it.
    void restoreMainWindow();
    void showRestored();
    // A restore is on its way to the screen until the window shows, not minimized. A minimized
    // state that arrives meanwhile is the window manager's word from before the restore, late
    // on a loaded machine: it must neither send the window to the tray nor keep it iconic, so
    // the restore is done again until the window shows or the checks run out.
    void confirmRestored();
    bool restoring() const;
    QTimer* restoreWatch_ = nullptr;
    int restoreChecks_ = 0;
    // Shows the tray icon once a tray exists; until then the window minimizes to the taskbar.
    void dockTrayIconWhenTrayAppears();
    void chooseSoundFile(QLineEdit* box, TMediaPlayer* player);
    QString productPageHost() const;
    // The boxes of the start-up (the errors, then the hotkey's failure), shown once.
    void showStartupBoxes();
    // Errors found while the window was built that put the user's data at stake.
    QStringList startupErrors_;
    bool hotkeyFailed_ = false;
    // The start-up had boxes to show while the window was not yet on screen: they wait for it.
    bool startupBoxesPending_ = false;
    static constexpr int kStartupBoxDelayMs = 10;
    bool (*systemTrayAvailable_)() = nullptr;
    QTimer* trayDockTimer_ = nullptr;
};
