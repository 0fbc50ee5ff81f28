// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFolderCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#if !defined(Q_OS_WIN)
#include <unistd.h>
#endif

namespace {

QString shown(const QString& folder)
{
    return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

}  // namespace

bool canCreateFilesIn(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".dwellmark-write-check-XXXXXX")));
    return probe.open();  // removed again when `probe` goes
}

bool isOwnWritableFolder(const QString& folder)
{
#if defined(Q_OS_WIN)
    // A folder the user may create files in is the user's own there (a portable copy, a
    // per-user install); Program Files refuses ordinary users.
    return QFileInfo(folder).isDir() && canCreateFilesIn(folder);
#else
    const QFileInfo info(folder);
    // Through links too: /usr/local/bin/x -> /usr/lib/dwellmark/dwellmark is still /usr.
    const QString real = info.canonicalFilePath();
    if (real.isEmpty()) return false;
    if (real == QLatin1String("/usr") || real.startsWith(QLatin1String("/usr/"))) return false;
    if (info.ownerId() != static_cast<uint>(::geteuid())) return false;
    return canCreateFilesIn(folder);
#endif
}

QString programFolderNotWritableText(const QString& folder)
{
    return QStringLiteral("Cannot write to the program folder %1: your history will not be saved.")
        .arg(shown(folder));
}

QString dataFolderNotWritableText(const QString& folder)
{
    return QStringLiteral("Cannot write to the data folder %1: your history will not be saved.")
        .arg(shown(folder));
}

QString dataFolderText(const QString& folder)
{
    return QStringLiteral("Your history and settings are kept in %1").arg(shown(folder));
}

QString historyCopiedText(const QString& from, const QString& to)
{
    return QStringLiteral(
               "Your history and settings were copied from %1, which cannot be "
               "written, to %2 and are kept there from now on.")
        .arg(shown(from), shown(to));
}

QString historyLeftBehindText(const QString& programFolder, const QString& dataFolder)
{
    return QStringLiteral(
               "Your history and settings are kept in %1; the history left in %2, "
               "which cannot be written, is not read.")
        .arg(shown(dataFolder), shown(programFolder));
}

QString historyNotCopiedText(const QString& from, const QString& to, const QString& reason)
{
    return QStringLiteral(
               "Cannot copy your history from %1 to %2 (%3): it is shown, but "
               "will not be saved.")
        .arg(shown(from), shown(to), reason);
}
