// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFolderCheck.h"

#include <QDir>
#include <QTemporaryFile>

bool canCreateFilesIn(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".dwellmark-write-check-XXXXXX")));
    return probe.open();  // removed again when `probe` goes
}

QString programFolderNotWritableText(const QString& folder)
{
    return QStringLiteral("Cannot write to the program folder %1: your history will not be saved.")
        .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)));
}

QString dataFolderNotWritableText(const QString& folder)
{
    return QStringLiteral("Cannot write to the data folder %1: your history will not be saved.")
        .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)));
}

QString dataFolderText(const QString& folder)
{
    return QStringLiteral("Your history and settings are kept in %1")
        .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)));
}
