// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace dwellmark::platform::procfs {

// The absolute path of the program process `pid` runs, as /proc/<pid>/exe gives it. Empty when
// the process is gone or may not be looked at (another user's). A program file that was
// replaced or removed while it runs (a package upgrade) is shown by the kernel with the suffix
// " (deleted)"; the suffix is dropped so the application keeps its one key across an upgrade,
// unless a file of that very name exists.
std::u16string executablePathOfProcess(uint32_t pid);

}  // namespace dwellmark::platform::procfs
