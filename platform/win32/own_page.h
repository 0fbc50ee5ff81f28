// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace dwellmark::platform::win32 {

// Whether `path` may be handed to the shell as a page the program wrote: a full path (a drive
// letter or a share) ending in ".html", without the characters Windows refuses in names. The
// shell runs whatever a name's kind says, so nothing else is handed over.
bool IsOwnPagePath(std::u16string_view path);

}  // namespace dwellmark::platform::win32
