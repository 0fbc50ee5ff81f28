// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <utility>

// Where the data files and the settings file live, and what start-up says about it.
struct DataFolderChoice {
    DataFolderChoice() = default;
    // A folder given as it stands (the program folder when empty); the program says only what
    // it says of any folder.
    DataFolderChoice(QString chosen) : folder(std::move(chosen)) {}  // NOLINT: implicit on purpose

    // With its trailing separator; empty for the program folder.
    QString folder;
    // Named with --data-dir: a start at login must be given it again.
    bool requested = false;
    // For status panel 0 at start, when how the folder was chosen deserves a word of its own.
    QString notice;
};

// The folder for the data files and the settings file of the program `programFile`: the
// program folder when it is the user's own and files can be created there (a build, an
// install under ~/.local), else the user's own data folder, $XDG_DATA_HOME/dwellmark/
// (~/.local/share/dwellmark/), which is created when missing. A history left in a program
// folder that cannot be used is copied to the user's folder once, while that has none. All
// files stay together in whichever folder is chosen.
DataFolderChoice chooseDataFolder(const QString& programFile);

// The folder the user named with --data-dir, made absolute against the current folder and
// created when missing; with its trailing separator.
DataFolderChoice requestedDataFolder(const QString& folder);

// $XDG_DATA_HOME/dwellmark, or ~/.local/share/dwellmark where it is unset, empty or relative
// (a relative one is invalid and must be ignored); on Windows %LOCALAPPDATA%\Dwellmark. Without
// a trailing separator.
QString userDataFolder();
