// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/keyed_map.h"

namespace dwellmark::core {

// The two orders of a report view: most time first, or latest last access first.
enum class ReportOrder { TimeSpent, LastAccess };

namespace detail {
// The stable ascending order of `values` as indices, by radix sort.
std::vector<std::uint32_t> StableOrderOfCounts(const std::vector<std::int32_t>& values);
}  // namespace detail

// Sorts two parallel arrays together, ascending by value; equal values keep their relative
// order (an element only moves past a strictly smaller neighbour). O(n log n), and linear
// for 32-bit counts.
template <class Key, class Value>
void StableSortByValue(std::vector<Key>& keys, std::vector<Value>& values)
{
    std::vector<std::uint32_t> order;
    if constexpr (std::is_same_v<Value, std::int32_t>) {
        order = detail::StableOrderOfCounts(values);
    } else {
        order.resize(values.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return values[a] < values[b]; });
    }
    std::vector<Key> sortedKeys;
    std::vector<Value> sortedValues;
    sortedKeys.reserve(order.size());
    sortedValues.reserve(order.size());
    for (std::uint32_t i : order) {
        sortedKeys.push_back(std::move(keys[i]));
        sortedValues.push_back(std::move(values[i]));
    }
    keys = std::move(sortedKeys);
    values = std::move(sortedValues);
}

// Seconds that `samples` stand for, wrapped to 32 bits like every duration the program shows.
std::int32_t SamplesToSeconds(std::int32_t samples);

// One line of the time-spent order: "00:05:12 <key> [Last Access: 14:03]".
std::u16string TimeSpentLine(std::u16string_view key, std::int32_t samples,
                             std::u16string_view lastAccess);
std::u16string TimeSpentLine(KeyText key, std::int32_t samples, std::u16string_view lastAccess);
// One line of the last-access order: " [14:03] 00:05:12 <key>".
std::u16string LastAccessLine(std::u16string_view key, std::int32_t samples,
                              std::u16string_view lastAccess);
std::u16string LastAccessLine(KeyText key, std::int32_t samples, std::u16string_view lastAccess);

// The content of one report view as of one rebuild, in display order. Lines are made when
// asked for, from the key texts of the maps and the values captured at the rebuild, so a
// million-key view costs a few bytes per key and the shown text stays as it was while the
// ledger moves on. The maps must outlive the snapshot. Once the map that drives the order
// (counts for TimeSpent, lastAccess for LastAccess) has been emptied, the snapshot has no
// lines.
class ReportSnapshot {
public:
    ReportSnapshot() = default;

    // TimeSpent: one line per key of `counts`, most samples first, with the key's last
    // access from `lastAccess` (empty when it has none); the total is that of all lines.
    // LastAccess: one line per key of `lastAccess`, latest text first (texts compared code
    // unit by code unit), with the key's samples from `counts` (0 when absent); the total
    // counts only the keys found in `counts`.
    // Equal values list in the reverse of the map's enumeration order.
    static ReportSnapshot Build(ReportOrder order, const CountMap& counts,
                                const TextMap& lastAccess);

    ReportOrder order() const { return order_; }
    std::size_t lineCount() const { return isCurrent() ? rows_.size() : 0; }
    std::u16string line(std::size_t index) const;
    // Total seconds of the view, wrapped to 32 bits.
    std::int32_t totalSeconds() const { return totalSeconds_; }
    // The index of a line with the most code units; npos when there are no lines.
    std::size_t longestLine() const { return lineCount() ? longestLine_ : npos; }
    bool isCurrent() const;

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    struct Row {
        std::uint32_t position;  // in the driving map
        std::int32_t samples;
        std::uint32_t lastAccessId;  // into lastAccessTexts_
    };

    ReportOrder order_ = ReportOrder::TimeSpent;
    const CountMap* counts_ = nullptr;
    const TextMap* lastAccess_ = nullptr;
    std::uint64_t drivingGeneration_ = 0;
    std::vector<Row> rows_;
    std::vector<std::u16string> lastAccessTexts_;
    std::int32_t totalSeconds_ = 0;
    std::size_t longestLine_ = 0;
};

// A report view's whole text and total, as SortAndShow (time-spent order) and
// SortByTimeAndShow (last-access order) fill it.
struct ReportLines {
    std::vector<std::u16string> lines;
    std::int32_t totalSeconds = 0;
};
ReportLines SortAndShow(const CountMap& counts, const TextMap& lastAccess);
ReportLines SortByTimeAndShow(const CountMap& counts, const TextMap& lastAccess);

}  // namespace dwellmark::core
