// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFile>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <utility>

#include "Dialogs.h"
#include "StartupOptions.h"
#include "UnitMainForm.h"
#include "platform/desktop_factory.h"
#include "platform/session_end_signals.h"

int main(int argc, char* argv[])
{
    // Before the application: the choice may tell Qt which display to use.
    dwellmark::platform::DesktopPlan desktopPlan = dwellmark::platform::planDesktop();
    QApplication app(argc, argv);
    try {
        const QString programFile = QCoreApplication::applicationFilePath();
        const bool startHidden = readStartHiddenInTray(programFile);
        // Only the name: a display name would be added to every window title (" — Dwellmark"),
        // and the dialogs' titles are their own.
        QApplication::setApplicationName(QStringLiteral("Dwellmark"));
        QtDialogs dialogs;
        applyGlossyStyle(app, dialogs);

        auto desktop = dwellmark::platform::createDesktop(std::move(desktopPlan));
        TfrmMain frmMain(*desktop, dialogs, programFile);
        dialogs.setParent(&frmMain);
        if (!startHidden) {
            frmMain.show();
        } else if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            // Hidden with no tray to come back from would leave only the hotkey; start on the
            // taskbar instead, and the icon docks when a tray appears.
            frmMain.showMinimized();
        }
        // From the loop's first turn on, SIGTERM and SIGHUP save before the program ends.
        QTimer::singleShot(0, &app, &dwellmark::platform::TerminationSignals::eventLoopRuns);
        app.exec();
    } catch (const std::exception& error) {
        QtDialogs().showError(QString::fromUtf8(error.what()));
    } catch (...) {
        QtDialogs().showError(QString());
    }
    return 0;
}
