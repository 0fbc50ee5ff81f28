// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace dwellmark::platform::wayland {

// The program that the desktop entry of application `appId` starts, as an absolute path with
// links resolved (as /proc/<pid>/exe would give it): the entry "<appId>.desktop" in the user's
// applications folder or the system's ($XDG_DATA_HOME, then $XDG_DATA_DIRS), the first word of
// its Exec key (past an `env` and its settings), looked up on PATH. Empty when there is no
// such entry or its program cannot be found.
std::u16string programOfAppId(const std::string& appId);

// The first word of a desktop entry's Exec value, with the entry format's escapes and quotes
// undone; an `env` command and its NAME=VALUE words are skipped. Empty for an empty command.
std::string execProgramWord(const std::string& execValue);

}  // namespace dwellmark::platform::wayland
