// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace dwellmark::core {

// The name of the temporary file that replaces the file at `path`: `path` followed by
// ".~tmp", the writer's process id, "-" and a number unique within that process.
std::string TemporaryFileName(const std::string& path, long processId, unsigned number);

// Removes the temporary files that a save cut short (a kill, a power cut) left beside the
// files named in `fileNames` in `folder` (which ends with '/'): only names made by
// TemporaryFileName for one of those files, only regular files, and only when the process
// that made them is no longer running (this process counts as gone: at start-up it has not
// saved yet). Returns the paths it removed; what it cannot remove stays, without a word.
std::vector<std::string> RemoveLeftoverTemporaryFiles(const std::string& folder,
                                                      const std::vector<std::string>& fileNames);

}  // namespace dwellmark::core
