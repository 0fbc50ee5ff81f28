// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace dwellmark::core {

// Asks the kernel to back a large block with huge pages where it can. A year of history is
// a few hundred megabytes touched at start-up; in 4 KiB pages that is tens of thousands of
// page faults, which cost as much as reading the file. Blocks under a few megabytes are left
// alone, so a small history costs no more memory than before.
void AdviseHugePages(void* data, std::size_t bytes);

// The size of a huge page.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

}  // namespace dwellmark::core
