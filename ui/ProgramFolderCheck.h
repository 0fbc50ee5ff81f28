// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Whether a new file can be created in `folder`, found by creating and removing one: unlike
// a permission check this also sees a read-only file system, and it holds for root too.
bool canCreateFilesIn(const QString& folder);

// The start-up notice for a program folder that cannot be written, where every file the
// close would write fails.
QString programFolderNotWritableText(const QString& folder);

// The same notice for a data folder kept apart from the program.
QString dataFolderNotWritableText(const QString& folder);

// The start-up notice naming the data folder when it is not the program folder, where nobody
// would look for the files.
QString dataFolderText(const QString& folder);
