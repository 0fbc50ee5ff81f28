// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFile>
#include <QSystemTrayIcon>
#include <cstdio>
#include <exception>

#include "Dialogs.h"
#include "StartupOptions.h"
#include "UnitMainForm.h"
#include "platform/desktop_factory.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    try {
        const QString programFile = QCoreApplication::applicationFilePath();
        const bool startHidden = readStartHiddenInTray(programFile);
        QApplication::setApplicationName(QStringLiteral("Dwellmark"));
        QApplication::setApplicationDisplayName(QStringLiteral("Dwellmark"));
        QtDialogs dialogs;
        applyGlossyStyle(app, dialogs);

        auto desktop = dwellmark::platform::createDesktop();
        TfrmMain frmMain(*desktop, dialogs, programFile);
        dialogs.setParent(&frmMain);
        if (!startHidden) {
            frmMain.show();
        } else if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            // Hidden with no tray to come back from would leave only the hotkey; start on the
            // taskbar instead, and the icon docks when a tray appears.
            frmMain.showMinimized();
        }
        app.exec();
    } catch (const std::exception& error) {
        QtDialogs().showError(QString::fromUtf8(error.what()));
    } catch (...) {
        QtDialogs().showError(QString());
    }
    return 0;
}
