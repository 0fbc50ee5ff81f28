// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataFolder.h"

#include <QDir>
#include <QStandardPaths>

#include "ProgramFolderCheck.h"

namespace {

QString withSeparator(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/');
}

}  // namespace

QString chooseDataFolder(const QString& programFolder)
{
    if (canCreateFilesIn(programFolder)) return withSeparator(programFolder);
    // QStandardPaths follows XDG_DATA_HOME and falls back to ~/.local/share.
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/dwellmark");
    QDir().mkpath(userData);  // a failure shows as the unwritable-folder notice at start
    return withSeparator(userData);
}

QString requestedDataFolder(const QString& folder)
{
    const QString absolute = withSeparator(folder);
    QDir().mkpath(absolute);
    return absolute;
}
