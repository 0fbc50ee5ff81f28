// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "ProgramFolderCheck.h"

namespace {

QString withSeparator(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/');
}

// Every file the program keeps, the settings file named after the program as the main window
// finds it.
QStringList dataFileNames(const QString& programFile)
{
    const QFileInfo program(programFile);
    const QString base =
        program.completeSuffix().isEmpty() ? program.fileName() : program.completeBaseName();
    return {QStringLiteral("windows.txt"), QStringLiteral("applications.txt"),
            QStringLiteral("temppointwindows.txt"), QStringLiteral("windowpoints.txt"),
            base + QStringLiteral(".ini")};
}

QStringList existingIn(const QString& folder, const QStringList& names)
{
    QStringList found;
    for (const QString& name : names) {
        if (QFileInfo::exists(folder + name)) found << name;
    }
    return found;
}

// Copies `names` from `from` to `to`, all or none: each goes to a temporary name first and
// takes its own name only once every copy is whole, so an interrupted copy leaves no partial
// history that the next start would take for the user's. Empty on success, else the reason.
QString copyAll(const QString& from, const QString& to, const QStringList& names)
{
    const auto partName = [&to](const QString& name) {
        return to + name + QStringLiteral(".copying");
    };
    const auto dropParts = [&] {
        for (const QString& name : names) QFile::remove(partName(name));
    };
    for (const QString& name : names) {
        QFile::remove(partName(name));  // left by a copy that was cut short
        QFile source(from + name);
        if (!source.copy(partName(name))) {
            const QString reason = source.errorString();
            dropParts();
            return reason;
        }
        // A copy keeps the source's permissions, and a history the user had made read-only
        // in a folder nobody may write would stay one the program cannot save.
        QFile::setPermissions(partName(name),
                              QFile::permissions(partName(name)) | QFileDevice::WriteOwner);
    }
    for (const QString& name : names) {
        QFile::remove(to + name);
        if (!QFile::rename(partName(name), to + name)) {
            dropParts();
            return QStringLiteral("cannot rename ") + partName(name);
        }
    }
    return {};
}

}  // namespace

QString userDataFolder()
{
#if defined(Q_OS_WIN)
    // %LOCALAPPDATA%\Dwellmark: the user's own, and not carried to other machines.
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    const QString base = !local.isEmpty() && QDir::isAbsolutePath(local)
                             ? local
                             : QDir::homePath() + QStringLiteral("/AppData/Local");
    return QDir::cleanPath(base + QStringLiteral("/Dwellmark"));
#else
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    const QString base = !xdg.isEmpty() && QDir::isAbsolutePath(xdg)
                             ? xdg
                             : QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/dwellmark"));
#endif
}

DataFolderChoice chooseDataFolder(const QString& programFile)
{
    const QString programFolder = withSeparator(QFileInfo(programFile).absolutePath());
    if (isOwnWritableFolder(programFolder)) return DataFolderChoice(programFolder);

    const QString userFolder = withSeparator(userDataFolder());
    QDir().mkpath(userFolder);  // a failure shows as the unwritable-folder notice at start
    DataFolderChoice choice(userFolder);
    const QStringList names = dataFileNames(programFile);
    const QStringList history = existingIn(programFolder, names);
    if (history.isEmpty()) return choice;
    // The history of a program folder the user can no longer write (a copy unpacked by
    // someone else, a folder made read-only) stays the user's: it moves along once, and is
    // never dropped from view.
    if (!existingIn(userFolder, names).isEmpty()) {
        choice.notice = historyLeftBehindText(programFolder, userFolder);
        return choice;
    }
    const QString failure = copyAll(programFolder, userFolder, history);
    if (failure.isEmpty()) {
        choice.notice = historyCopiedText(programFolder, userFolder);
        return choice;
    }
    DataFolderChoice stay(programFolder);
    stay.notice = historyNotCopiedText(programFolder, userFolder, failure);
    return stay;
}

DataFolderChoice requestedDataFolder(const QString& folder)
{
    DataFolderChoice choice(withSeparator(folder));
    QDir().mkpath(choice.folder);
    choice.requested = true;
    return choice;
}
