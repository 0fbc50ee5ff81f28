// SPDX-License-Identifier: GPL-3.0-or-later
#include "UnitMainForm.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include "Dialogs.h"
#include "core/journal/journal.h"
#include "platform/system_services.h"
#include "startup/ProgramFolderCheck.h"
#include "widgets/StatusLabel.h"
#include "widgets/TextFitRow.h"

using namespace dwellmark;

TfrmMain::TfrmMain(platform::Desktop& desktop, Dialogs& dialogs, const QString& programFile,
                   const DataFolderChoice& dataFolder, QWidget* parent)
    : QMainWindow(parent),
      desktop_(desktop),
      dialogs_(dialogs),
      programFile_(programFile),
      programFolder_(QFileInfo(programFile).absolutePath() + QLatin1Char('/')),
      dataFolder_(dataFolder.folder.isEmpty()
                      ? programFolder_
                      : QDir(dataFolder.folder).absolutePath() + QLatin1Char('/')),
      dataFolderRequested_(dataFolder.requested)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Dwellmark"));
    buildLayout();
    connectHandlers();
    // Once every caption is final (mnemonics, the product link).
    fitLayout();
    nameScrollBars();
    // The timers count from the moment the controls exist, as the tick and the hotkey
    // registration expect.
    Timer1->start();
    tmrStartup->start();
    // The tray icon has its resting image from buildLayout; the desktop shell shows it (at
    // once, or as soon as a tray appears).
    //
    // The ledger starts empty (its members) and takes in what the data files hold, so that the
    // views LoadSettings draws already show the history of earlier runs.
    loadDataFiles();
    // The creation event runs once the constructor is done, before the event loop turns.
    FormCreate();

    // Every file is written to the data folder when the window closes; say at once when that
    // cannot work rather than failing at the end of the day, in a box, since the user's data
    // is at stake. Data kept away from the program would otherwise be hard to find.
    if (!dataFolder.notice.isEmpty()) sayAtStartUp(dataFolder.notice);
    if (!canCreateFilesIn(dataFolder_)) {
        startupErrors_ << (dataFolder_ == programFolder_ ? programFolderNotWritableText(dataFolder_)
                                                         : dataFolderNotWritableText(dataFolder_));
    } else if (dataFolder.notice.isEmpty() && dataFolder_ != programFolder_) {
        sayAtStartUp(dataFolderText(dataFolder_));
    }
    startJournal();
}

TfrmMain::~TfrmMain()
{
    // The desktop outlives the window: nothing may call back into it once it is gone.
    desktop_.setHotkeyHandler({});
    desktop_.setSessionEndHandler({});
    ledger.dictWindows.clear();
    ledger.dictPointWindows.clear();
    ledger.dictApplications.clear();
    ledger.dictWindowsLastAccess.clear();
    ledger.dictApplicationsLastAccess.clear();
}

QString TfrmMain::settingsFilePath() const
{
    const QFileInfo info(programFile_);
    const QString base =
        info.completeSuffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return dataFolder_ + base + QStringLiteral(".ini");
}

namespace {

constexpr int kSettleMemoryAfterMs = 1000;

}  // namespace

void TfrmMain::FormCreate()
{
    LoadSettings();
    // The rule list is loaded after the settings (see MainFormPoints.cpp).
    loadRuleList();
    // "About", the last page.
    TabbedNotebook1->setCurrentIndex(TabbedNotebook1->count() - 1);
    // Once the window is up: settling copies the history's blocks, which start-up need not
    // wait for.
    QTimer::singleShot(kSettleMemoryAfterMs, this, [] {
        platform::releaseFreedMemory();
        platform::settleLargeBlocks();
    });
}

void TfrmMain::sayAtStartUp(const QString& text)
{
    // Each notice whole and apart: run together, the first hid where the second began, and
    // the panel's end cut the second mid-word.
    if (!startupNoticeStands_) startupNotices_.clear();
    startupNotices_ << text;
    setStatusText(0, startupNotices_.join(kNoticeSeparator));
    static_cast<StatusLabel*>(statusPanels[0])->setWholeText(startupNotices_.join(u'\n'));
    startupNoticeStands_ = true;
}

void TfrmMain::setStatusText(int panel, const QString& text)
{
    QLabel* shown = statusPanels.at(static_cast<std::size_t>(panel));
    shown->setText(text);
    if (panel == 0) static_cast<StatusLabel*>(shown)->setWholeText(QString());
    // The total time keeps all its hour digits: the bar, and with it the window, never gets
    // narrower than the total needs. Its width changes only with a new number of digits.
    if (panel == 1 && statusTotalPlace_) {
        const int needed = shown->sizeHint().width();
        if (needed != statusTotalPlace_->minimumWidth()) {
            statusTotalPlace_->setMinimumWidth(needed);
            const int barWidth = StatusBar1->minimumSizeHint().width();
            if (barWidth > minimumWidth()) setMinimumWidth(barWidth);
        }
    }
}

void TfrmMain::showFittedText(QLabel* label, const QString& text)
{
    if (label->text() == text) return;
    label->setText(text);
    if (label->sizeHint().width() == label->width()) return;
    for (TextFitRow* row : textRows_) {
        if (!row->holds(label)) continue;
        const int right = row->fit();
        // The bottom panel has no scroll bar: the window keeps the whole row in view.
        if (label->parentWidget() == Panel2 && right + kFitMargin > minimumWidth()) {
            setMinimumWidth(right + kFitMargin);
        }
    }
}

QString TfrmMain::statusText(int panel) const
{
    return statusPanels.at(static_cast<std::size_t>(panel))->text();
}

void TfrmMain::setTrayIconIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(imglstIcons.size())) return;
    // Most ticks leave the icon as it was; resetting it would repaint the tray every 3 s.
    if (index == trayIconIndex_ && !TrayIcon1->icon().isNull()) return;
    trayIconIndex_ = index;
    TrayIcon1->setIcon(imglstIcons[static_cast<std::size_t>(index)]);
}

void TfrmMain::setTrayHint(const QString& hint)
{
    trayBaseHint_ = hint;
    const QString shown = pauseHint_.isEmpty() ? hint : hint + QLatin1Char('\n') + pauseHint_;
    if (shown == trayHint_) return;
    trayHint_ = shown;
    TrayIcon1->setToolTip(shown);
}

void TfrmMain::showTrayBalloon(const QString& text, bool show)
{
    trayBalloonText_ = text;
    if (!show) return;
    ++trayBalloonsAsked_;
    if (QSystemTrayIcon::supportsMessages() && TrayIcon1->isVisible()) {
        TrayIcon1->showMessage(QString(), text, QSystemTrayIcon::NoIcon);
    }
}

void TfrmMain::connectHandlers()
{
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    connect(tmrStartup, &QTimer::timeout, this, &TfrmMain::tmrStartupTimer);
    connectDaysHandlers();
    edtWindowPoint->installEventFilter(this);
    spineditWindowPoints->installEventFilter(this);
    lstbxWindowPoints->installEventFilter(this);
    edtFindActivateWindow->installEventFilter(this);
    // The window's exposure tells when it is on screen (the hotkey failure box waits for it).
    winId();
    windowHandle()->installEventFilter(this);
    // The two messages the window handles itself arrive from the desktop: the session's end
    // (WMQueryEndSession) is routed by the persistence handlers, the global hotkey (WMHotKey)
    // by the shell's.
    connectReportHandlers();
    connectPointHandlers();
    connectPersistenceHandlers();
    connectShellHandlers();
    connectKeyboardAndReaders();
    connectTimeApartHandlers();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && startupBoxesPending_ && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        // After the window's first paint, so that the boxes come over a drawn window.
        QTimer::singleShot(kStartupBoxDelayMs, this, [this] {
            if (startupBoxesPending_) showStartupBoxes();
        });
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The handlers look at the key but never consume it.
        if (watched == edtWindowPoint || watched == spineditWindowPoints) {
            spineditWindowPointsKeyDown(key);
        } else if (watched == edtFindActivateWindow) {
            edtFindActivateWindowKeyDown(key);
        } else if (watched == lstbxWindowPoints && key == Qt::Key_Delete) {
            Delete2Click();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
