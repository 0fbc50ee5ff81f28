// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <utility>

#include "CommandLine.h"
#include "DataFolder.h"
#include "DisplayCheck.h"
#include "ReportCommand.h"
#include "SingleInstance.h"
#include "StartupOptions.h"
#include "form/Dialogs.h"
#include "form/UnitMainForm.h"
#include "platform/desktop_factory.h"
#include "platform/system_services.h"
#include "widgets/DesignFont.h"

namespace {

// A start that cannot go on says why. Started from the Start menu or a shortcut, a Windows
// program has no console for standard error: there it says so in a box as well.
void tellInABox([[maybe_unused]] const QString& text)
{
#ifdef Q_OS_WIN
    QtDialogs().showError(text);
#endif
}

}  // namespace

int main(int argc, char* argv[])
{
    const CommandLine command = parseCommandLine(argc, argv);
    if (const std::optional<int> exitCode = answerWithoutStarting(command)) return *exitCode;
    // Before anything that needs a display or takes the data folder's lock.
    if (command.report) return runReportCommand(command, argc, argv);
    // Whatever needs no window is answered above; from here on Qt would abort without one.
    if (const QString missing = missingDisplayText(command); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", missing.toLocal8Bit().constData());
        return 1;
    }
    // Before the application: the choice may tell Qt which display to use.
    dwellmark::platform::DesktopPlan desktopPlan = dwellmark::platform::planDesktop();
    QApplication app(argc, argv);
    try {
        const QString programFile = QCoreApplication::applicationFilePath();
        const DataFolderChoice data = command.dataFolder.isEmpty()
                                          ? chooseDataFolder(programFile)
                                          : requestedDataFolder(command.dataFolder);
        const QString& dataFolder = data.folder;
        SingleInstance instance(dataFolder);
        const InstanceRequest request{command.find, command.findText};
        switch (instance.start(request)) {
            case SingleInstance::Role::Forwarded:
                return 0;
            case SingleInstance::Role::Unanswered: {
                const QByteArray why = instance.problem().isEmpty()
                                           ? QByteArray()
                                           : ": " + instance.problem().toLocal8Bit();
                std::fprintf(stderr, "dwellmark: the Dwellmark that uses %s does not answer%s\n",
                             QFile::encodeName(dataFolder).constData(), why.constData());
                tellInABox(QStringLiteral("The Dwellmark that uses %1 does not answer%2")
                               .arg(QDir::toNativeSeparators(dataFolder),
                                    instance.problem().isEmpty()
                                        ? QString()
                                        : QStringLiteral(": ") + instance.problem()));
                return 1;
            }
            case SingleInstance::Role::Refused:
                std::fprintf(stderr, "dwellmark: %s\n",
                             instance.problem().toLocal8Bit().constData());
                tellInABox(instance.problem());
                return 1;
            case SingleInstance::Role::Tracker:
                break;
        }
        const bool startHidden = readStartHiddenInTray(programFile, dataFolder);
        // Only the name: a display name would be added to every window title (" — Dwellmark"),
        // and the dialogs' titles are their own.
        QApplication::setApplicationName(QStringLiteral("Dwellmark"));
        QtDialogs dialogs;
        applyGlossyStyle(app, dialogs);

        // The window grows with the desktop's font size before it is made.
        setDesignScale(desktopDesignScale());
        auto desktop = dwellmark::platform::createDesktop(std::move(desktopPlan));
        TfrmMain frmMain(*desktop, dialogs, programFile, data);
        dialogs.setParent(&frmMain);
        // The tick wakes the program anyway; the watch of the listening rides on it.
        static_assert(TfrmMain::kTickIntervalMs <= SingleInstance::kWatchMs);
        instance.watchOnBeatsOf(frmMain.Timer1);
        if (!startHidden) {
            frmMain.show();
        } else if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            // Hidden with no tray to come back from would leave only the hotkey; start on the
            // taskbar instead, and the icon docks when a tray appears.
            frmMain.showMinimized();
        }
        const auto answer = [&frmMain](const InstanceRequest& asked) {
            if (asked.find) {
                frmMain.findOnRequest(asked.findText);
            } else {
                frmMain.showOnRequest();
            }
        };
        // Started with --show or --find, this start does for itself what it would have asked
        // of a running one.
        if (command.show || command.find) answer(request);
        instance.setRequestHandler(answer);
        instance.setNoticeHandler([&frmMain](const QString& notice) {
            std::fprintf(stderr, "dwellmark: %s\n", notice.toLocal8Bit().constData());
            frmMain.setStatusText(0, notice);
        });
        // From the loop's first turn on, a request to end saves before the program ends.
        QTimer::singleShot(0, &app, &dwellmark::platform::sessionEndEventLoopRuns);
        app.exec();
    } catch (const std::exception& error) {
        QtDialogs().showError(QString::fromUtf8(error.what()));
    } catch (...) {
        QtDialogs().showError(QString());
    }
    return 0;
}
