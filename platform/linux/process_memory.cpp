// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/process_memory.h"

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "core/memory_advice.h"

namespace dwellmark::platform {

namespace {

// Linux 6.1 and later: make huge pages of a range now, rather than when the kernel's
// background scan comes by.
#ifndef MADV_COLLAPSE
constexpr int MADV_COLLAPSE = 25;
#endif

constexpr std::size_t kLargeBlockBytes = std::size_t{4} << 20;

void Settle(std::uintptr_t start, std::uintptr_t end)
{
    const std::uintptr_t first = (start + core::kHugePageBytes - 1) & ~(core::kHugePageBytes - 1);
    const std::uintptr_t last = end & ~(core::kHugePageBytes - 1);
    if (last <= first) return;
    void* const at = reinterpret_cast<void*>(first);
    // Advice only: where the kernel has no huge pages to give, the block stays as it is.
    if (::madvise(at, last - first, MADV_HUGEPAGE) == 0) ::madvise(at, last - first, MADV_COLLAPSE);
}

}  // namespace

void SettleLargeBlocks()
{
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    std::uintptr_t start = 0, end = 0;
    bool candidate = false;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        const auto dash = first.find('-');
        if (dash != std::string::npos && first.find(':') == std::string::npos) {
            // A mapping's own line: "start-end perms offset device inode [name]".
            std::string perms, offset, device, inode, name;
            fields >> perms >> offset >> device >> inode;
            std::getline(fields, name);
            start = std::stoull(first.substr(0, dash), nullptr, 16);
            end = std::stoull(first.substr(dash + 1), nullptr, 16);
            candidate = perms == "rw-p" && inode == "0" &&
                        name.find_first_not_of(' ') == std::string::npos &&
                        end - start >= kLargeBlockBytes;
        } else if (candidate && first == "Rss:") {
            std::size_t residentKib = 0;
            fields >> residentKib;
            // Filled nine tenths or more: huge pages cost it next to nothing.
            if (residentKib * 1024 * 10 >= (end - start) * 9) Settle(start, end);
            candidate = false;
        }
    }
}

void ReleaseFreedMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace dwellmark::platform
