// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/memory_advice.h"

#include <cstdint>

#include "core/os/system.h"

namespace dwellmark::core {

void AdviseHugePages(void* data, std::size_t bytes)
{
    if (!data || bytes < 2 * kHugePageBytes) return;
    // Only whole huge pages inside the block: the advice applies to every page it names.
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHugePageBytes - 1);
    if (end <= first) return;
    // Advice only: where the kernel has no huge pages the block stays as it is.
    os::AdviseHugePagesOver(reinterpret_cast<void*>(first), end - first);
}

}  // namespace dwellmark::core
