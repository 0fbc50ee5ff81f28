// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop shell: tray and minimize, always on top, the global hotkey and the find box,
// the three sounds, start at login and the product page.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "Dialogs.h"
#include "UnitMainForm.h"
#include "core/find_window.h"
#include "widgets/ReportView.h"
#include "widgets/TMediaPlayer.h"

using namespace dwellmark;

namespace {

// How often the program looks for a tray that was missing at start (a tray host started
// after the program, or restarted): one cheap query every few seconds.
constexpr int kTrayDockRetryMs = 5000;
constexpr int kWindowsPage = 0;
// How often, and how many times, a restore looks whether the window has come to the screen.
constexpr int kRestoreCheckMs = 100;
constexpr int kRestoreChecks = 50;

// Runs `onClick` on a left click on the watched widget, as a link label's click event.
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> onClick)
        : QObject(parent), onClick_(std::move(onClick))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (mouse->button() == Qt::LeftButton && widget &&
                widget->rect().contains(mouse->position().toPoint())) {
                onClick_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onClick_;
};

QString productPageBase()
{
    QString base = QStringLiteral(DWELLMARK_PRODUCT_URL);
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base;
}

}  // namespace

void TfrmMain::connectShellHandlers()
{
    // Tray and minimize.
    systemTrayAvailable_ = &QSystemTrayIcon::isSystemTrayAvailable;
    trayDockTimer_ = new QTimer(this);
    trayDockTimer_->setObjectName(QStringLiteral("trayDockTimer"));
    trayDockTimer_->setInterval(kTrayDockRetryMs);
    connect(trayDockTimer_, &QTimer::timeout, this, &TfrmMain::dockTrayIconWhenTrayAppears);
    dockTrayIconWhenTrayAppears();
    connect(Restore1, &QAction::triggered, this, &TfrmMain::Restore1Click);
    connect(Exit1, &QAction::triggered, this, &TfrmMain::Exit1Click);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) Restore1Click();
            });
    // Where the desktop cannot do it the option keeps its state but says why it does nothing.
    const std::u16string onTopUnavailable = desktop_.staysOnTopUnavailableReason();
    if (!onTopUnavailable.empty()) {
        cbxAlwaysOnTop->setEnabled(false);
        cbxAlwaysOnTop->setToolTip(QString::fromStdU16String(onTopUnavailable));
    }
    // toggled, not clicked: the settings loader's assignments must run the reactions too.
    connect(cbxAlwaysOnTop, &QCheckBox::toggled, this, &TfrmMain::cbxAlwaysOnTopClick);
    connect(cbxStartWithWindows, &QCheckBox::toggled, this, &TfrmMain::cbxStartWithWindowsClick);

    // The hotkey arrives from the desktop, which may outlive the window.
    desktop_.setHotkeyHandler([window = QPointer<TfrmMain>(this)](int id) {
        if (window) window->WMHotKey(id);
    });

    // Sounds.
    connect(btnLoadSoundPositiveWindow, &QToolButton::clicked, this,
            &TfrmMain::btnLoadSoundPositiveWindowClick);
    connect(btnLoadSoundNegativeWindow, &QToolButton::clicked, this,
            &TfrmMain::btnLoadSoundNegativeWindowClick);
    connect(btnMinuteToPlayLoad, &QToolButton::clicked, this, &TfrmMain::btnMinuteToPlayLoadClick);
    for (QLineEdit* box : {edtSoundPositiveWindow, edtSoundNegativeWindow, edtSoundMinuteToPlay}) {
        connect(box, &QLineEdit::textChanged, this,
                [this, box] { edtSoundMinuteToPlayChange(box); });
    }

    // Product page.
    // The layout draws the label as a link; its text and its click are the product page's.
    Label1->setText(productPageHost() + QStringLiteral("/dwellmark"));
    Label1->adjustSize();
    Label1->installEventFilter(new ClickFilter(this, [this] { btnRegisterClick(); }));
    connect(btnCheckForUpdates, &QPushButton::clicked, this, &TfrmMain::btnRegisterClick);
}

// ---- Tray, minimize and always on top -------------------------------------------------------

void TfrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (isMinimized() && !(change->oldState() & Qt::WindowMinimized)) ApplicationEvents1Minimize();
}

void TfrmMain::ApplicationEvents1Minimize()
{
    if (!cbxMinimizeToTray->isChecked()) return;
    // With no tray to come back from, hiding would lose the window: it stays on the taskbar.
    if (!systemTrayAvailable_()) return;
    TrayIcon1->show();
    // Later, not now: showMinimized() shows the window after it has set the minimized state,
    // which would undo a hide done here. A restore in between keeps the window.
    QTimer::singleShot(0, this, [this] {
        if (isMinimized() && !restoring()) hide();
    });
}

void TfrmMain::dockTrayIconWhenTrayAppears()
{
    if (systemTrayAvailable_()) {
        TrayIcon1->show();
        trayDockTimer_->stop();
    } else if (!trayDockTimer_->isActive()) {
        trayDockTimer_->start();
    }
}

void TfrmMain::restoreMainWindow()
{
    showRestored();
    if (!restoreWatch_) {
        restoreWatch_ = new QTimer(this);
        restoreWatch_->setInterval(kRestoreCheckMs);
        connect(restoreWatch_, &QTimer::timeout, this, &TfrmMain::confirmRestored);
    }
    restoreChecks_ = 0;
    restoreWatch_->start();
    // A window that was on screen all along needs no watching.
    confirmRestored();
}

bool TfrmMain::restoring() const
{
    return restoreWatch_ && restoreWatch_->isActive();
}

void TfrmMain::confirmRestored()
{
    const QWindow* window = windowHandle();
    if (isVisible() && !isMinimized() && window && window->isExposed()) {
        restoreWatch_->stop();
        return;
    }
    if (++restoreChecks_ >= kRestoreChecks) {
        restoreWatch_->stop();
        return;
    }
    // Hidden or minimized again on the way by a late state change: the restore again.
    if (!isVisible() || isMinimized()) showRestored();
}

void TfrmMain::showRestored()
{
    // Leave the minimized state but keep a maximized one, as a restore from the taskbar does.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    desktop_.activateWindow(winId());
    // Hiding the window drops its stays-on-top state on the desktop.
    desktop_.setStaysOnTop(winId(), cbxAlwaysOnTop->isChecked());
}

void TfrmMain::Restore1Click()
{
    restoreMainWindow();
}

void TfrmMain::Exit1Click()
{
    // Everything gathered is saved on the way out; what cannot be saved is said, and the user
    // chooses between ending anyway and staying.
    closeAndQuit();
}

void TfrmMain::cbxAlwaysOnTopClick()
{
    desktop_.setStaysOnTop(winId(), cbxAlwaysOnTop->isChecked());
}

// ---- Global hotkey and find ----------------------------------------------------------------

void TfrmMain::tmrStartupTimer()
{
    tmrStartup->stop();
    hotkeyRegistered = desktop_.registerHotkey(winId(), kHotkeyId);
    // Where no program gets global keys, a box at every start would only nag: the status bar
    // says it once, with what the desktop lets the program see.
    QStringList news;
    if (!hotkeyRegistered && desktop_.hotkeyFailureExpected()) {
        news << QStringLiteral("Unable to assign CTRL+ALT+F as a global hotkey on this desktop.");
    }
    if (const std::u16string notice = desktop_.sessionNotice(); !notice.empty()) {
        news << QString::fromStdU16String(notice);
    }
    for (const QString& notice : news) sayAtStartUp(notice);
    hotkeyFailed_ = !hotkeyRegistered && !desktop_.hotkeyFailureExpected();
    if (!hotkeyFailed_ && startupErrors_.isEmpty()) return;
    // The boxes belong over the window. A window that is still on its way to the screen (a
    // slow start-up, a busy window manager) gets there first; one started hidden never does.
    const QWindow* window = windowHandle();
    if (cbxStartHiddenInTray->isChecked() || (window && window->isExposed())) {
        showStartupBoxes();
    } else {
        startupBoxesPending_ = true;
    }
}

void TfrmMain::showStartupBoxes()
{
    startupBoxesPending_ = false;
    // The errors first: they mean the user's data will not be kept.
    const QStringList errors = std::exchange(startupErrors_, {});
    for (const QString& error : errors) dialogs_.showError(error);
    if (std::exchange(hotkeyFailed_, false)) {
        dialogs_.showMessage(QStringLiteral("Unable to assign CTRL+ALT+F as a global hotkey"));
    }
}

void TfrmMain::WMHotKey(int id)
{
    if (id != kHotkeyId) return;
    TabbedNotebook1->setCurrentIndex(kWindowsPage);
    restoreMainWindow();
    edtFindActivateWindow->clear();
    edtFindActivateWindow->setFocus();
}

void TfrmMain::edtFindActivateWindowKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    // The search must see the present ledger, also while the views are paused.
    btnRefreshClick();
    const std::u16string needle =
        desktop_.locale().toLower(edtFindActivateWindow->text().toStdU16String());
    if (!needle.empty()) {
        for (int i = 0; i < rchWindows->lineCount(); ++i) {
            const std::u16string line = rchWindows->line(i).toStdU16String();
            if (desktop_.locale().toLower(line).find(needle) == std::u16string::npos) continue;
            const std::optional<std::u16string_view> title = core::WindowTitleFromReportLine(line);
            if (!title) continue;
            const QString titleText = QString::fromStdU16String(std::u16string(*title));
            setStatusText(0, titleText);
            const platform::WindowId found = desktop_.findWindowByTitle(std::u16string(*title));
            if (found == 0) continue;
            // Minimize the program; bound for the tray, it goes there at once. Asking the window
            // manager to iconify a window that is withdrawn a moment later races with it (seen
            // with openbox: the window was iconified again at the next restore).
            if (cbxMinimizeToTray->isChecked() && systemTrayAvailable_()) {
                TrayIcon1->show();
                hide();
            } else {
                showMinimized();
            }
            if (desktop_.isIconic(found)) {
                desktop_.restoreWindow(found);
            } else {
                desktop_.activateWindow(found);
            }
            setStatusText(0, titleText + QStringLiteral(" found and restored!"));
            edtFindActivateWindow->clear();
            return;
        }
    }
    setStatusText(0, QStringLiteral("Window not found: ") + edtFindActivateWindow->text());
}

// ---- Sounds -----------------------------------------------------------------------------------

void TfrmMain::chooseSoundFile(QLineEdit* box, TMediaPlayer* player)
{
    const QString chosen = QDir::toNativeSeparators(
        dialogs_.chooseOpenFile(QDir::toNativeSeparators(programFolder())));
    if (chosen.isEmpty()) return;
    // The path check must run even when the same path is chosen again.
    if (box->text() == chosen) {
        edtSoundMinuteToPlayChange(box);
    } else {
        box->setText(chosen);
    }
    player->setFileName(box->text());
    if (!player->open()) dialogs_.showError(player->errorString());
}

void TfrmMain::btnLoadSoundPositiveWindowClick()
{
    chooseSoundFile(edtSoundPositiveWindow, mediaPositiveSound);
}

void TfrmMain::btnLoadSoundNegativeWindowClick()
{
    chooseSoundFile(edtSoundNegativeWindow, mediaNegativeSound);
}

void TfrmMain::btnMinuteToPlayLoadClick()
{
    chooseSoundFile(edtSoundMinuteToPlay, mediaMinuteToPlay);
}

void TfrmMain::edtSoundMinuteToPlayChange(QLineEdit* sender)
{
    // isFile() follows links and says no to folders.
    if (QFileInfo(sender->text()).isFile()) {
        sender->setStyleSheet(QString());
    } else {
        // Black reads on the red under any palette; a dark palette's light text would not.
        sender->setStyleSheet(QStringLiteral("background-color: rgb(255, 0, 0); color: black;"));
        setStatusText(0, sender->text() + QStringLiteral(" does not exist."));
    }
}

// ---- Start at login ------------------------------------------------------------------------

dwellmark::platform::AutostartCommand TfrmMain::autostartCommand() const
{
    // The system's own separators: Windows reads the Run value as a command line, and the
    // path must equal the program's as Windows reports it for the box to read as ticked.
    dwellmark::platform::AutostartCommand command{
        QDir::toNativeSeparators(programFile()).toStdU16String(), {}};
    // The start at login must find the same history; a folder the program chose itself it
    // will choose again.
    if (dataFolderRequested_) {
        command.arguments = {
            u"--data-dir", QDir::toNativeSeparators(QDir::cleanPath(dataFolder_)).toStdU16String()};
    }
    return command;
}

void TfrmMain::cbxStartWithWindowsClick()
{
    if (!cbxStartWithWindows->isChecked()) {
        desktop_.removeAutostart();
        return;
    }
    const std::u16string reason = desktop_.setAutostartCommand(autostartCommand());
    if (!reason.empty()) {
        dialogs_.showError(QStringLiteral("Failed to set data for 'Dwellmark'\n") +
                           QString::fromStdU16String(reason));
    }
}

// ---- Product page ----------------------------------------------------------------------------

QString TfrmMain::productPageHost() const
{
    const QUrl base(productPageBase());
    const int port = base.port();
    return port < 0 ? base.host() : base.host() + QLatin1Char(':') + QString::number(port);
}

void TfrmMain::btnRegisterClick()
{
    const QString address = productPageBase() + QStringLiteral("/dwellmark?v=") +
                            staticVersionNumber->text() + QStringLiteral("&p=64");
    if (!desktop_.openUrl(address.toStdU16String())) {
        dialogs_.showMessage(QStringLiteral("Unable to open ") + productPageHost() +
                             QStringLiteral("/dwellmark"));
    }
}
