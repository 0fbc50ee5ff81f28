// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/live_report.h"

#include <algorithm>
#include <numeric>

#include "core/time_text.h"

namespace dwellmark::core {

LiveReport::LiveReport(const CountMap& counts, const TextMap& lastAccess)
    : counts_(counts), lastAccess_(lastAccess)
{
}

std::size_t LiveReport::lineCount() const
{
    if (!built_) return 0;
    const std::uint64_t now =
        order_ == ReportOrder::TimeSpent ? counts_.generation() : lastAccess_.generation();
    const std::uint64_t then =
        order_ == ReportOrder::TimeSpent ? countsGeneration_ : lastAccessGeneration_;
    return now == then ? lines_.size() : 0;
}

std::u16string LiveReport::line(std::size_t index) const
{
    if (index >= lineCount()) return {};
    const std::uint32_t position = lines_.at(index);
    const Shown& shown = shown_[position];
    const std::u16string& last = lastAccessTexts_[shown.lastAccessId];
    if (order_ == ReportOrder::TimeSpent) {
        return TimeSpentLine(counts_.keyAt(position), shown.samples, last);
    }
    return LastAccessLine(lastAccess_.keyAt(position), shown.samples, last);
}

bool LiveReport::before(std::uint32_t a, std::uint32_t b) const
{
    // Most first; equal values in the reverse of the map's enumeration order.
    const Shown& x = shown_[a];
    const Shown& y = shown_[b];
    if (order_ == ReportOrder::TimeSpent) {
        if (x.samples != y.samples) return x.samples > y.samples;
    } else if (x.lastAccessId != y.lastAccessId) {
        return lastAccessTexts_[x.lastAccessId] > lastAccessTexts_[y.lastAccessId];
    }
    return a > b;
}

LiveReport::Shown LiveReport::currentValues(std::uint32_t position)
{
    if (order_ == ReportOrder::TimeSpent) {
        const std::size_t at = lastAccess_.positionOf(counts_, position);
        return {counts_.valueAt(position),
                at == TextMap::npos ? emptyTextId_ : lastAccessIds_->idOf(lastAccess_.valueAt(at))};
    }
    const std::size_t at = counts_.positionOf(lastAccess_, position);
    return {at == CountMap::npos ? 0 : counts_.valueAt(at),
            lastAccessIds_->idOf(lastAccess_.valueAt(position))};
}

std::size_t LiveReport::lineLength(std::uint32_t position) const
{
    const Shown& shown = shown_[position];
    const std::size_t fixed = order_ == ReportOrder::TimeSpent ? 17 : 5;
    const std::size_t keyLength = order_ == ReportOrder::TimeSpent
                                      ? counts_.keyAt(position).size()
                                      : lastAccess_.keyAt(position).size();
    return DurationTextLength(SamplesToSeconds(shown.samples)) + keyLength +
           lastAccessTexts_[shown.lastAccessId].size() + fixed;
}

void LiveReport::noteLength(std::uint32_t position)
{
    const std::size_t length = lineLength(position);
    if (length > longestLength_) {
        longestLength_ = length;
        longestPosition_ = position;
    }
}

void LiveReport::findLongest()
{
    longestLength_ = 0;
    longestPosition_ = 0;
    for (std::uint32_t p = 0; p < shown_.size(); ++p) {
        const std::size_t length = lineLength(p);
        if (length > longestLength_) {
            longestLength_ = length;
            longestPosition_ = p;
        }
    }
    longestStale_ = false;
}

std::size_t LiveReport::longestLine() const
{
    if (lineCount() == 0) return npos;
    const std::size_t index =
        lines_.indexOf(longestPosition_, [this](auto a, auto b) { return before(a, b); });
    return index < lines_.size() ? index : npos;
}

void LiveReport::rebuild(ReportOrder order)
{
    order_ = order;
    lastAccessTexts_.clear();
    lastAccessIds_ = std::make_unique<TextIds>(lastAccessTexts_);
    emptyTextId_ = lastAccessIds_->idOf(u"");
    const std::size_t count = order == ReportOrder::TimeSpent ? counts_.size() : lastAccess_.size();
    shown_.clear();
    shown_.shrink_to_fit();
    shown_.resize(count);
    totalSamples_ = 0;
    for (std::uint32_t p = 0; p < count; ++p) {
        shown_[p] = currentValues(p);
        totalSamples_ += static_cast<std::uint64_t>(static_cast<std::int64_t>(shown_[p].samples));
    }

    // Sort keys for a stable ascending sort by value; shown from the largest down, so equal
    // values come out in the reverse of the map's enumeration order.
    std::vector<std::int32_t> sortKeys(count);
    if (order == ReportOrder::TimeSpent) {
        for (std::size_t p = 0; p < count; ++p) sortKeys[p] = shown_[p].samples;
    } else {
        const auto& texts = lastAccessTexts_;
        std::vector<std::uint32_t> byText(texts.size());
        std::iota(byText.begin(), byText.end(), 0u);
        std::sort(byText.begin(), byText.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; });
        std::vector<std::int32_t> rank(texts.size());
        for (std::size_t r = 0; r < byText.size(); ++r) {
            rank[byText[r]] = static_cast<std::int32_t>(r);
        }
        for (std::size_t p = 0; p < count; ++p) sortKeys[p] = rank[shown_[p].lastAccessId];
    }
    std::vector<std::uint32_t> sorted = detail::StableOrderOfCounts(sortKeys);
    sortKeys = {};
    std::reverse(sorted.begin(), sorted.end());
    lines_.assign(sorted);
    findLongest();

    countsGeneration_ = counts_.generation();
    lastAccessGeneration_ = lastAccess_.generation();
    built_ = true;
}

void LiveReport::update(std::uint32_t position)
{
    Shown& was = shown_[position];
    const Shown now = currentValues(position);
    if (now.samples == was.samples && now.lastAccessId == was.lastAccessId) return;
    const bool moves = order_ == ReportOrder::TimeSpent ? now.samples != was.samples
                                                        : now.lastAccessId != was.lastAccessId;
    const auto inOrder = [this](std::uint32_t a, std::uint32_t b) { return before(a, b); };
    if (moves) lines_.erase(position, inOrder);
    const std::size_t oldLength = lineLength(position);
    totalSamples_ += static_cast<std::uint64_t>(static_cast<std::int64_t>(now.samples)) -
                     static_cast<std::uint64_t>(static_cast<std::int64_t>(was.samples));
    was = now;
    if (moves) lines_.insert(position, inOrder);
    if (position == longestPosition_ && lineLength(position) < oldLength) {
        longestStale_ = true;
    } else {
        noteLength(position);
    }
}

void LiveReport::refresh(ReportOrder order)
{
    ++version_;
    const bool stale = !built_ || order != order_ || counts_.generation() != countsGeneration_ ||
                       lastAccess_.generation() != lastAccessGeneration_ || counts_.writesLost() ||
                       lastAccess_.writesLost();
    if (stale) {
        rebuild(order);
    } else {
        const bool timeSpent = order_ == ReportOrder::TimeSpent;
        const std::size_t known = shown_.size();
        const std::size_t count = timeSpent ? counts_.size() : lastAccess_.size();
        const auto inOrder = [this](std::uint32_t a, std::uint32_t b) { return before(a, b); };
        // New keys join the driving map at its end.
        shown_.resize(count);
        for (std::size_t p = known; p < count; ++p) {
            const auto position = static_cast<std::uint32_t>(p);
            shown_[p] = currentValues(position);
            totalSamples_ +=
                static_cast<std::uint64_t>(static_cast<std::int64_t>(shown_[p].samples));
            lines_.insert(position, inOrder);
            noteLength(position);
        }
        const auto replay = [&](const auto& map, bool isDriving) {
            for (const std::uint32_t written : map.writes()) {
                std::size_t position = written;
                if (!isDriving) {
                    position = timeSpent ? counts_.positionOf(lastAccess_, written)
                                         : lastAccess_.positionOf(counts_, written);
                }
                if (position < known) update(static_cast<std::uint32_t>(position));
            }
        };
        replay(counts_, timeSpent);
        replay(lastAccess_, !timeSpent);
        if (longestStale_) findLongest();
    }
    counts_.forgetWrites();
    lastAccess_.forgetWrites();
}

}  // namespace dwellmark::core
