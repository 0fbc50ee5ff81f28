// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/linux/process_memory.h"

using namespace dwellmark::platform;

namespace {

// Pages of [data, data + bytes) that are in memory.
std::size_t ResidentPages(void* data, std::size_t bytes)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    if (::mincore(data, bytes, resident.data()) != 0) return ~std::size_t{0};
    std::size_t count = 0;
    for (unsigned char r : resident) count += r & 1;
    return count;
}

struct Block {
    explicit Block(std::size_t size)
        : bytes(size),
          data(static_cast<unsigned char*>(
              ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
    {
    }
    ~Block() { ::munmap(data, bytes); }
    std::size_t bytes;
    unsigned char* data;
};

}  // namespace

// Settling may move filled blocks into huge pages but must never change what they hold, nor
// fill in blocks that are mostly untouched (a thread's stack, room reserved for later).
TEST(ProcessMemory, SettlingKeepsFilledBlocksWholeAndSparseBlocksSparse)
{
    constexpr std::size_t kSize = std::size_t{16} << 20;
    Block filled(kSize), sparse(kSize);
    ASSERT_NE(filled.data, MAP_FAILED);
    ASSERT_NE(sparse.data, MAP_FAILED);
    for (std::size_t i = 0; i < kSize; ++i) filled.data[i] = static_cast<unsigned char>(i * 7);
    sparse.data[kSize / 2] = 42;
    const std::size_t sparseBefore = ResidentPages(sparse.data, kSize);

    SettleLargeBlocks();
    ReleaseFreedMemory();

    std::size_t wrong = 0;
    for (std::size_t i = 0; i < kSize; ++i)
        wrong += filled.data[i] != static_cast<unsigned char>(i * 7);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(sparse.data[kSize / 2], 42);
    EXPECT_EQ(ResidentPages(sparse.data, kSize), sparseBefore);
}
