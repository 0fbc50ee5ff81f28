// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace dwellmark::platform {

// Hands the heap's free pages back to the system. Loading a year of history frees as much as
// it keeps (the file, sorting room), and the allocator would otherwise hold on to it for the
// whole run.
void ReleaseFreedMemory();

// Moves the large blocks that are already filled (a history's maps and views, built at start-up
// before anything could say how large they would be) into huge pages, where the kernel can.
// Blocks mostly unfilled (thread stacks, reserves) are left alone, so that nothing grows. On a
// virtual machine every wake-up costs in proportion to the small pages a program holds.
void SettleLargeBlocks();

}  // namespace dwellmark::platform
