// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/autostart_command.h"

namespace dwellmark::platform {

// The per-user autostart entry of freedesktop desktops: "dwellmark.desktop" in
// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart).
namespace XdgAutostart {

// Full path of the entry file.
std::string entryPath();
// The program and arguments of the entry's Exec line, or an empty program when there is no
// entry. An unquoted Exec line is a program path alone, blanks and all.
AutostartCommand readCommand();
// Writes the entry so that it starts `command`, every part quoted; empty result on success,
// else the error.
std::u16string writeCommand(const AutostartCommand& command);
// Deletes the entry; a missing entry is no error.
void remove();

}  // namespace XdgAutostart

}  // namespace dwellmark::platform
