// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report_views.h"

#include <array>
#include <unordered_map>

#include "core/text_ids.h"
#include "core/time_text.h"

namespace dwellmark::core {

namespace {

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

std::int32_t SamplesToSeconds(std::int32_t samples)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(samples) * 3u);
}

namespace {

void AppendKey(std::u16string& line, std::u16string_view key)
{
    line += key;
}
void AppendKey(std::u16string& line, KeyText key)
{
    key.appendTo(line);
}

template <class Key>
std::u16string MakeTimeSpentLine(Key key, std::int32_t samples, std::u16string_view lastAccess)
{
    std::u16string line = TotalSecToHMS(SamplesToSeconds(samples));
    line.reserve(line.size() + key.size() + lastAccess.size() + 17);
    line += u' ';
    AppendKey(line, key);
    line += u" [Last Access: ";
    line += lastAccess;
    line += u']';
    return line;
}

template <class Key>
std::u16string MakeLastAccessLine(Key key, std::int32_t samples, std::u16string_view lastAccess)
{
    std::u16string line;
    line.reserve(lastAccess.size() + key.size() + 16);
    line += u" [";
    line += lastAccess;
    line += u"] ";
    line += TotalSecToHMS(SamplesToSeconds(samples));
    line += u' ';
    AppendKey(line, key);
    return line;
}

}  // namespace

std::u16string TimeSpentLine(std::u16string_view key, std::int32_t samples,
                             std::u16string_view lastAccess)
{
    return MakeTimeSpentLine(key, samples, lastAccess);
}

std::u16string TimeSpentLine(KeyText key, std::int32_t samples, std::u16string_view lastAccess)
{
    return MakeTimeSpentLine(key, samples, lastAccess);
}

std::u16string LastAccessLine(std::u16string_view key, std::int32_t samples,
                              std::u16string_view lastAccess)
{
    return MakeLastAccessLine(key, samples, lastAccess);
}

std::u16string LastAccessLine(KeyText key, std::int32_t samples, std::u16string_view lastAccess)
{
    return MakeLastAccessLine(key, samples, lastAccess);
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
            const std::size_t length = DurationTextLength(SamplesToSeconds(samples)) +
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
            const std::size_t length = DurationTextLength(SamplesToSeconds(samples)) +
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
