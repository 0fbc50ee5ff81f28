// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct CommandLine;

// The one line to print when the program is to start on a display server and none is named:
// neither DISPLAY nor WAYLAND_DISPLAY is set (nor -display given) and the Qt platform is xcb
// or Wayland, or left to Qt. Empty when it can start. Qt itself would abort there.
QString missingDisplayText(const CommandLine& command);
