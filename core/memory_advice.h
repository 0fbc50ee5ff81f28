// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace dwellmark::core {

// Asks the kernel to back a large block with huge pages where it can. A year of history is
// a few hundred megabytes touched at start-up; in 4 KiB pages that is tens of thousands of
// page faults, which cost as much as reading the file. Blocks under a few megabytes are left
// alone, so a small history costs no more memory than before.
void AdviseHugePages(void* data, std::size_t bytes);

// Hands the heap's free pages back to the system. Loading a year of history frees as much as
// it keeps (the file, sorting room), and the allocator would otherwise hold on to it for the
// whole run.
void ReleaseFreedMemory();

// Moves the large blocks that are already filled (a history's maps and views, built at start-up
// before anything could say how large they would be) into huge pages, where the kernel can.
// Blocks mostly unfilled (thread stacks, reserves) are left alone, so that nothing grows.
void SettleLargeBlocks();

// The size of a huge page.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

}  // namespace dwellmark::core
