// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace dwellmark::platform {

// The per-user autostart entry of freedesktop desktops: "dwellmark.desktop" in
// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart).
namespace XdgAutostart {

// Full path of the entry file.
std::string entryPath();
// The program path of the entry's Exec line (quoted or not), or empty when there is no entry.
std::u16string readProgram();
// Writes the entry so that it starts `programPath`; empty result on success, else the error.
std::u16string writeProgram(const std::u16string& programPath);
// Deletes the entry; a missing entry is no error.
void remove();

}  // namespace XdgAutostart

}  // namespace dwellmark::platform
