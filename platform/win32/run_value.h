// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "platform/autostart_command.h"

namespace dwellmark::platform::win32 {

// The command line of a per-user Run value: the program quoted, then each argument, quoted
// where it holds a blank, a tab or a quote, by the rules the C runtime splits arguments with.
std::u16string RunValueText(const AutostartCommand& command);

// The command a Run value starts. The program is quoted ("C:\Program Files\x.exe" -a) or, as
// older versions and other tools write it, not: then it ends at the first ".exe" that ends a
// word (C:\Program Files\x.exe -a), or it is the whole text when there is none. Arguments are
// split by the C runtime's rules. An empty or blank text gives no program.
AutostartCommand ParseRunValue(std::u16string_view text);

// Whether the program's value under Explorer\StartupApproved\Run, beside the Run key, lets
// the Run value start it. Task Manager and the Startup apps page turn a program off there and
// keep its Run value: the value's first byte is even (2, 6) while it is on and odd (3, 7)
// once turned off, followed by when. No value, or an empty one, is on.
bool StartupApproved(std::string_view value);

}  // namespace dwellmark::platform::win32
