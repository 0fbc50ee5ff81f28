// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dwellmark::core {

// Map positions held in an order that the caller defines, so that one entry can move when
// its value changes without the rest being sorted again. The positions live in blocks of a
// few thousand: moving one costs a binary search and a short copy inside its block, and the
// n-th position is found through the block sizes. Four bytes per position.
//
// `before(a, b)` says whether position a comes before position b; it must be a strict total
// order, and an entry's value must not change while it is in the order (take it out with
// the old value, change it, put it back).
class PositionOrder {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // The position at `index` (0 <= index < size()).
    std::uint32_t at(std::size_t index) const
    {
        const std::size_t block = blockHolding(index);
        return blocks_[block][index - starts_[block]];
    }

    // Replaces the content with `sorted`, already in the order.
    void assign(const std::vector<std::uint32_t>& sorted)
    {
        blocks_.clear();
        starts_.clear();
        for (std::size_t from = 0; from < sorted.size(); from += kBlock) {
            const std::size_t to = std::min(sorted.size(), from + kBlock);
            blocks_.emplace_back(sorted.begin() + static_cast<std::ptrdiff_t>(from),
                                 sorted.begin() + static_cast<std::ptrdiff_t>(to));
            starts_.push_back(from);
        }
        size_ = sorted.size();
    }

    // All positions, in the order.
    std::vector<std::uint32_t> toVector() const
    {
        std::vector<std::uint32_t> all;
        all.reserve(size_);
        for (const auto& block : blocks_) all.insert(all.end(), block.begin(), block.end());
        return all;
    }

    void clear()
    {
        blocks_.clear();
        blocks_.shrink_to_fit();
        starts_.clear();
        starts_.shrink_to_fit();
        size_ = 0;
    }

    // Puts `position` in its place; returns its index.
    template <class Before>
    std::size_t insert(std::uint32_t position, Before before)
    {
        if (blocks_.empty()) {
            blocks_.emplace_back();
            starts_.push_back(0);
        }
        const std::size_t b = blockFor(position, before);
        auto& block = blocks_[b];
        const auto at = std::lower_bound(block.begin(), block.end(), position, before);
        const std::size_t index = starts_[b] + static_cast<std::size_t>(at - block.begin());
        block.insert(at, position);
        ++size_;
        if (block.size() >= 2 * kBlock) split(b);
        recount(b + 1);
        return index;
    }

    // Takes out `position`; returns the index it had, or npos when it was not in the order.
    template <class Before>
    std::size_t erase(std::uint32_t position, Before before)
    {
        if (blocks_.empty()) return npos;
        const std::size_t b = blockFor(position, before);
        auto& block = blocks_[b];
        const auto at = std::lower_bound(block.begin(), block.end(), position, before);
        if (at == block.end() || *at != position) return npos;
        const std::size_t index = starts_[b] + static_cast<std::size_t>(at - block.begin());
        block.erase(at);
        --size_;
        if (block.empty() && blocks_.size() > 1) {
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
            starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(b));
            recount(b);
        } else {
            recount(b + 1);
        }
        return index;
    }

    // The index of `position`, which must be in the order; size() when it is not.
    template <class Before>
    std::size_t indexOf(std::uint32_t position, Before before) const
    {
        if (blocks_.empty()) return size_;
        const std::size_t b = blockFor(position, before);
        const auto& block = blocks_[b];
        const auto at = std::lower_bound(block.begin(), block.end(), position, before);
        if (at == block.end() || *at != position) return size_;
        return starts_[b] + static_cast<std::size_t>(at - block.begin());
    }

private:
    static constexpr std::size_t kBlock = 2048;

    // The block where `position` is or would go: the first whose last entry does not come
    // before it; the last block when all do.
    template <class Before>
    std::size_t blockFor(std::uint32_t position, Before before) const
    {
        std::size_t low = 0;
        std::size_t high = blocks_.size() - 1;
        while (low < high) {
            const std::size_t mid = (low + high) / 2;
            const auto& block = blocks_[mid];
            if (!block.empty() && before(block.back(), position)) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        return low;
    }

    std::size_t blockHolding(std::size_t index) const
    {
        const auto after = std::upper_bound(starts_.begin(), starts_.end(), index);
        std::size_t b = static_cast<std::size_t>(after - starts_.begin()) - 1;
        // Skip an empty first block (the only kind there can be).
        while (blocks_[b].empty()) ++b;
        return b;
    }

    void split(std::size_t b)
    {
        auto& block = blocks_[b];
        std::vector<std::uint32_t> upper(block.begin() + static_cast<std::ptrdiff_t>(kBlock),
                                         block.end());
        block.resize(kBlock);
        block.shrink_to_fit();
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(upper));
        starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(b + 1), 0);
    }

    void recount(std::size_t from)
    {
        if (!starts_.empty()) starts_[0] = 0;
        for (std::size_t b = std::max<std::size_t>(from, 1); b < blocks_.size(); ++b) {
            starts_[b] = starts_[b - 1] + blocks_[b - 1].size();
        }
    }

    std::vector<std::vector<std::uint32_t>> blocks_;
    std::vector<std::size_t> starts_;  // index of each block's first entry
    std::size_t size_ = 0;
};

}  // namespace dwellmark::core
