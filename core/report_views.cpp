// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report_views.h"

#include <array>
#include <unordered_map>

#include "core/time_text.h"

namespace dwellmark::core {

namespace {

// Gives each distinct last-access text a small id. A ledger holds at most a day's worth of
// "hh:mm" texts, so the table stays tiny; short texts are looked up by their packed code
// units without hashing a string.
class TextIds {
public:
    explicit TextIds(std::vector<std::u16string>& texts) : texts_(texts), packed_(64, kFree) {}

    std::uint32_t idOf(std::u16string_view text)
    {
        std::uint64_t packed = 0;
        if (!pack(text, packed)) {
            auto it = others_.find(text);
            if (it != others_.end()) return it->second;
            const auto id = add(text);
            others_.emplace(std::u16string(text), id);
            return id;
        }
        const std::size_t mask = packed_.size() - 1;
        for (std::size_t slot = spread(packed) & mask;; slot = (slot + 1) & mask) {
            if (packed_[slot].key == packed) return packed_[slot].id;
            if (packed_[slot].key == kFree.key) {
                const auto id = add(text);
                packed_[slot] = {packed, id};
                if (++packedCount_ * 2 > packed_.size()) growPacked();
                return id;
            }
        }
    }

private:
    struct Slot {
        std::uint64_t key;
        std::uint32_t id;
    };
    static constexpr Slot kFree{~std::uint64_t{0}, 0};

    // Up to seven code units below 256, with the length in the top byte: never all ones.
    static bool pack(std::u16string_view text, std::uint64_t& packed)
    {
        if (text.size() > 7) return false;
        packed = static_cast<std::uint64_t>(text.size()) << 56;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] > 0xFF) return false;
            packed |= static_cast<std::uint64_t>(text[i]) << (8 * i);
        }
        return true;
    }
    static std::size_t spread(std::uint64_t key)
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20);
    }
    std::uint32_t add(std::u16string_view text)
    {
        texts_.emplace_back(text);
        return static_cast<std::uint32_t>(texts_.size() - 1);
    }
    void growPacked()
    {
        std::vector<Slot> old(packed_.size() * 2, kFree);
        old.swap(packed_);
        const std::size_t mask = packed_.size() - 1;
        for (const Slot& s : old) {
            if (s.key == kFree.key) continue;
            std::size_t slot = spread(s.key) & mask;
            while (packed_[slot].key != kFree.key) slot = (slot + 1) & mask;
            packed_[slot] = s;
        }
    }

    std::vector<std::u16string>& texts_;
    std::vector<Slot> packed_;
    std::size_t packedCount_ = 0;
    std::unordered_map<std::u16string, std::uint32_t, U16Hash, std::equal_to<>> others_;
};

// Stable ascending sort by a 32-bit unsigned key, least significant digit first. Digits that
// every element shares are skipped, so small counts and few distinct texts sort in one or
// two passes.
template <class T, class KeyOf>
void RadixSortStable(std::vector<T>& items, KeyOf keyOf)
{
    constexpr int kBits = 11;
    constexpr std::uint32_t kBuckets = 1u << kBits;
    std::vector<T> scratch(items.size());
    for (int shift = 0; shift < 32; shift += kBits) {
        std::array<std::size_t, kBuckets> start{};
        for (const T& item : items) ++start[(keyOf(item) >> shift) & (kBuckets - 1)];
        if (std::find(start.begin(), start.end(), items.size()) != start.end()) continue;
        std::size_t sum = 0;
        for (auto& s : start) {
            const std::size_t count = s;
            s = sum;
            sum += count;
        }
        for (const T& item : items)
            scratch[start[(keyOf(item) >> shift) & (kBuckets - 1)]++] = item;
        items.swap(scratch);
    }
}

}  // namespace

std::vector<std::uint32_t> detail::StableOrderOfCounts(const std::vector<std::int32_t>& values)
{
    struct Item {
        std::uint32_t key;
        std::uint32_t index;
    };
    std::vector<Item> items(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        items[i] = {static_cast<std::uint32_t>(values[i]) ^ 0x80000000u,
                    static_cast<std::uint32_t>(i)};
    }
    RadixSortStable(items, [](const Item& item) { return item.key; });
    std::vector<std::uint32_t> order(values.size());
    for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i].index;
    return order;
}

namespace {

std::size_t DurationLength(std::int32_t seconds)
{
    // Only hours can have more than two digits (and a sign); the rest is ":mm:ss" or longer
    // for negative parts. Measuring the real text keeps this exact for the rare negatives.
    if (seconds >= 0 && seconds < 360000) return 8;
    return TotalSecToHMS(seconds).size();
}

}  // namespace

std::int32_t SamplesToSeconds(std::int32_t samples)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(samples) * 3u);
}

std::u16string TimeSpentLine(std::u16string_view key, std::int32_t samples,
                             std::u16string_view lastAccess)
{
    std::u16string line = TotalSecToHMS(SamplesToSeconds(samples));
    line.reserve(line.size() + key.size() + lastAccess.size() + 17);
    line += u' ';
    line += key;
    line += u" [Last Access: ";
    line += lastAccess;
    line += u']';
    return line;
}

std::u16string LastAccessLine(std::u16string_view key, std::int32_t samples,
                              std::u16string_view lastAccess)
{
    std::u16string line;
    line.reserve(lastAccess.size() + key.size() + 16);
    line += u" [";
    line += lastAccess;
    line += u"] ";
    line += TotalSecToHMS(SamplesToSeconds(samples));
    line += u' ';
    line += key;
    return line;
}

ReportSnapshot ReportSnapshot::Build(ReportOrder order, const CountMap& counts,
                                     const TextMap& lastAccess)
{
    ReportSnapshot snap;
    snap.order_ = order;
    snap.counts_ = &counts;
    snap.lastAccess_ = &lastAccess;
    TextIds ids(snap.lastAccessTexts_);
    const std::uint32_t emptyId = ids.idOf(u"");
    std::uint64_t totalSamples = 0;  // modulo 2^64; only its low 32 bits of x3 are shown
    std::size_t longestLength = 0;
    std::size_t longestPosition = 0;
    auto& rows = snap.rows_;

    if (order == ReportOrder::TimeSpent) {
        snap.drivingGeneration_ = counts.generation();
        rows.resize(counts.size());
        for (std::size_t pos = 0; pos < counts.size(); ++pos) {
            const std::int32_t samples = counts.valueAt(pos);
            const std::size_t at = lastAccess.positionOf(counts, pos);
            const std::u16string_view last =
                at == TextMap::npos ? std::u16string_view() : lastAccess.valueAt(at);
            rows[pos] = {static_cast<std::uint32_t>(pos), samples,
                         at == TextMap::npos ? emptyId : ids.idOf(last)};
            totalSamples += static_cast<std::uint64_t>(static_cast<std::int64_t>(samples));
            const std::size_t length = DurationLength(SamplesToSeconds(samples)) +
                                       counts.keyAt(pos).size() + last.size() + 17;
            if (length > longestLength) {
                longestLength = length;
                longestPosition = pos;
            }
        }
        RadixSortStable(
            rows, [](const Row& r) { return static_cast<std::uint32_t>(r.samples) ^ 0x80000000u; });
    } else {
        snap.drivingGeneration_ = lastAccess.generation();
        rows.resize(lastAccess.size());
        for (std::size_t pos = 0; pos < lastAccess.size(); ++pos) {
            const std::size_t at = counts.positionOf(lastAccess, pos);
            const std::int32_t samples = at == CountMap::npos ? 0 : counts.valueAt(at);
            const std::u16string& last = lastAccess.valueAt(pos);
            rows[pos] = {static_cast<std::uint32_t>(pos), samples, ids.idOf(last)};
            totalSamples += static_cast<std::uint64_t>(static_cast<std::int64_t>(samples));
            const std::size_t length = DurationLength(SamplesToSeconds(samples)) +
                                       lastAccess.keyAt(pos).size() + last.size() + 5;
            if (length > longestLength) {
                longestLength = length;
                longestPosition = pos;
            }
        }
        // Rank the few distinct texts, then sort the rows by rank.
        const auto& texts = snap.lastAccessTexts_;
        std::vector<std::uint32_t> byText(texts.size());
        std::iota(byText.begin(), byText.end(), 0u);
        std::sort(byText.begin(), byText.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; });
        std::vector<std::uint32_t> rank(texts.size());
        for (std::uint32_t r = 0; r < byText.size(); ++r) rank[byText[r]] = r;
        RadixSortStable(rows, [&](const Row& r) { return rank[r.lastAccessId]; });
    }

    // Shown from the largest value down, so equal values come out in the reverse of the
    // map's enumeration order.
    std::reverse(rows.begin(), rows.end());
    snap.totalSeconds_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(totalSamples) * 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].position == longestPosition) {
            snap.longestLine_ = i;
            break;
        }
    }
    return snap;
}

bool ReportSnapshot::isCurrent() const
{
    if (!counts_) return false;
    const std::uint64_t now =
        order_ == ReportOrder::TimeSpent ? counts_->generation() : lastAccess_->generation();
    return now == drivingGeneration_;
}

std::u16string ReportSnapshot::line(std::size_t index) const
{
    if (index >= lineCount()) return {};
    const Row& row = rows_[index];
    const std::u16string& last = lastAccessTexts_[row.lastAccessId];
    if (order_ == ReportOrder::TimeSpent) {
        return TimeSpentLine(counts_->keyAt(row.position), row.samples, last);
    }
    return LastAccessLine(lastAccess_->keyAt(row.position), row.samples, last);
}

namespace {

ReportLines AllLines(const ReportSnapshot& snap)
{
    ReportLines out;
    out.lines.reserve(snap.lineCount());
    for (std::size_t i = 0; i < snap.lineCount(); ++i) out.lines.push_back(snap.line(i));
    out.totalSeconds = snap.totalSeconds();
    return out;
}

}  // namespace

ReportLines SortAndShow(const CountMap& counts, const TextMap& lastAccess)
{
    return AllLines(ReportSnapshot::Build(ReportOrder::TimeSpent, counts, lastAccess));
}

ReportLines SortByTimeAndShow(const CountMap& counts, const TextMap& lastAccess)
{
    return AllLines(ReportSnapshot::Build(ReportOrder::LastAccess, counts, lastAccess));
}

}  // namespace dwellmark::core
