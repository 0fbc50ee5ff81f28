// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartupOptions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Dialogs.h"
#include "OsPath.h"
#include "core/settings.h"

bool readStartHiddenInTray(const QString& programFile, const QString& dataFolder)
{
    // The settings file is named after the program file with its extension replaced by
    // ".ini", as the main window finds it later.
    const QFileInfo program(programFile);
    const QString base =
        program.completeSuffix().isEmpty() ? program.fileName() : program.completeBaseName();
    const QString folder = dataFolder.isEmpty() ? program.absolutePath() : dataFolder;
    const QString settingsFile = QDir(folder).filePath(base + QStringLiteral(".ini"));
    const dwellmark::core::IniFile file(osPath(settingsFile));
    return dwellmark::core::ReadStartHiddenInTray(file);
}

void applyGlossyStyle(QApplication& app, Dialogs& dialogs)
{
    QFile sheet(QStringLiteral(":/style/glossy.qss"));
    if (!sheet.open(QIODevice::ReadOnly)) {
        dialogs.showError(QStringLiteral("Unable to apply the Glossy style: ") +
                          sheet.errorString());
        return;
    }
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}
