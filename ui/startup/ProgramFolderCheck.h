// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Whether a new file can be created in `folder`, found by creating and removing one: unlike
// a permission check this also sees a read-only file system, and it holds for root too.
bool canCreateFilesIn(const QString& folder);

// Whether the data may stay in the program folder `folder`: it is the user's own (not under
// /usr, not another user's) and files can be created there. Root can write anywhere, so for
// root only the first two keep the history out of an installed program's folder.
bool isOwnWritableFolder(const QString& folder);

// The start-up notice for a program folder that cannot be written, where every file the
// close would write fails.
QString programFolderNotWritableText(const QString& folder);

// The same notice for a data folder kept apart from the program.
QString dataFolderNotWritableText(const QString& folder);

// The start-up notice naming the data folder when it is not the program folder, where nobody
// would look for the files.
QString dataFolderText(const QString& folder);

// The start-up notices of a history found in a program folder that is not used: copied to the
// user's data folder; left where it is because the user's folder has one already; shown from
// where it is because it could not be copied.
QString historyCopiedText(const QString& from, const QString& to);
QString historyLeftBehindText(const QString& programFolder, const QString& dataFolder);
QString historyNotCopiedText(const QString& from, const QString& to, const QString& reason);
