// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The folder for the data files and the settings file, with its trailing separator: the
// program folder when files can be created there (a build, an install under ~/.local), else
// the user's own data folder, $XDG_DATA_HOME/dwellmark/ (~/.local/share/dwellmark/), which is
// created when missing. All files stay together in whichever folder is chosen.
QString chooseDataFolder(const QString& programFolder);

// The folder the user named with --data-dir, made absolute against the current folder and
// created when missing; with its trailing separator.
QString requestedDataFolder(const QString& folder);
