// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/live_report.h"

#include <algorithm>
#include <numeric>

#include "core/time_text.h"

namespace dwellmark::core {

namespace {

// Beyond this many writes in one refresh, the earlier content is kept whole.
constexpr std::size_t kMostEdits = 1024;

}  // namespace

LiveReport::LiveReport(const CountMap& counts, const TextMap& lastAccess)
    : counts_(counts), lastAccess_(lastAccess)
{
}

std::uint64_t LiveReport::drivingGeneration() const
{
    return order_ == ReportOrder::TimeSpent ? countsGeneration_ : lastAccessGeneration_;
}

std::size_t LiveReport::lineCount() const
{
    if (!built_) return 0;
    const std::uint64_t now =
        order_ == ReportOrder::TimeSpent ? counts_.generation() : lastAccess_.generation();
    return now == drivingGeneration() ? lines_.size() : 0;
}

std::u16string LiveReport::lineOf(ReportOrder order, std::uint32_t position, const Shown& shown,
                                  const std::vector<std::u16string>& texts) const
{
    const std::u16string& last = texts[shown.lastAccessId];
    if (order == ReportOrder::TimeSpent) {
        return TimeSpentLine(counts_.keyAt(position), shown.samples, last);
    }
    return LastAccessLine(lastAccess_.keyAt(position), shown.samples, last);
}

std::u16string LiveReport::line(std::size_t index) const
{
    if (index >= lineCount()) return {};
    const std::uint32_t position = lines_.at(index);
    return lineOf(order_, position, shown_[position], lastAccessTexts_);
}

std::size_t LiveReport::previousLineCount() const
{
    if (previous_) {
        const std::uint64_t now = previous_->order == ReportOrder::TimeSpent
                                      ? counts_.generation()
                                      : lastAccess_.generation();
        return now == previous_->drivingGeneration ? previous_->positions.size() : 0;
    }
    if (!built_) return 0;
    const std::uint64_t now =
        order_ == ReportOrder::TimeSpent ? counts_.generation() : lastAccess_.generation();
    return now == previousGeneration_ ? previousCount_ : 0;
}

std::u16string LiveReport::previousLine(std::size_t index) const
{
    if (index >= previousLineCount()) return {};
    if (previous_) {
        const std::uint32_t position = previous_->positions[index];
        return lineOf(previous_->order, position, previous_->shown[position], previous_->texts);
    }
    // Follow the old line through the edits to where it stands now; a line that was taken
    // out on the way shows what it showed then.
    std::size_t at = index;
    for (const Edit& edit : edits_) {
        if (edit.kind == Edit::Erase) {
            if (at == edit.index) {
                return lineOf(order_, edit.position, edit.shown, lastAccessTexts_);
            }
            if (at > edit.index) --at;
        } else if (edit.kind == Edit::Insert && at >= edit.index) {
            ++at;
        }
    }
    const std::uint32_t position = lines_.at(at);
    for (const Edit& edit : edits_) {
        if (edit.kind == Edit::Change && edit.position == position) {
            return lineOf(order_, position, edit.shown, lastAccessTexts_);
        }
    }
    return lineOf(order_, position, shown_[position], lastAccessTexts_);
}

std::unique_ptr<LiveReport::Frozen> LiveReport::freeze(bool keepTexts)
{
    auto frozen = std::make_unique<Frozen>();
    if (!built_) return frozen;
    frozen->order = order_;
    frozen->drivingGeneration = drivingGeneration();
    frozen->positions = lines_.toVector();
    if (keepTexts) {
        frozen->shown = shown_;
        frozen->texts = lastAccessTexts_;
    } else {
        frozen->shown = std::move(shown_);
        frozen->texts = std::move(lastAccessTexts_);
    }
    return frozen;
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
    previous_ = freeze(false);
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
    if (moves) {
        const std::size_t index = lines_.erase(position, inOrder);
        if (!previous_) {
            edits_.push_back({Edit::Erase, static_cast<std::uint32_t>(index), position, was});
            noteErased(index);
        }
    } else if (!previous_) {
        edits_.push_back({Edit::Change, 0, position, was});
        noteChanged(lines_.indexOf(position, inOrder));
    }
    const std::size_t oldLength = lineLength(position);
    totalSamples_ += static_cast<std::uint64_t>(static_cast<std::int64_t>(now.samples)) -
                     static_cast<std::uint64_t>(static_cast<std::int64_t>(was.samples));
    was = now;
    if (moves) {
        const std::size_t index = lines_.insert(position, inOrder);
        if (!previous_) {
            edits_.push_back({Edit::Insert, static_cast<std::uint32_t>(index), position, now});
            noteInserted(index);
        }
    }
    if (position == longestPosition_ && lineLength(position) < oldLength) {
        longestStale_ = true;
    } else {
        noteLength(position);
    }
}

void LiveReport::noteErased(std::size_t index)
{
    if (!changedAny_) {
        changedAny_ = true;
        changedFirst_ = changedEnd_ = index;
        return;
    }
    // The lines after the erased one move up by one; the gap it leaves is a change.
    changedEnd_ = std::max(index, index < changedEnd_ ? changedEnd_ - 1 : changedEnd_);
    changedFirst_ = std::min(changedFirst_, index);
}

void LiveReport::noteInserted(std::size_t index)
{
    if (!changedAny_) {
        changedAny_ = true;
        changedFirst_ = index;
        changedEnd_ = index + 1;
        return;
    }
    changedEnd_ = index <= changedEnd_ ? changedEnd_ + 1 : index + 1;
    changedFirst_ = std::min(changedFirst_, index);
}

void LiveReport::noteChanged(std::size_t index)
{
    if (!changedAny_) {
        changedAny_ = true;
        changedFirst_ = index;
        changedEnd_ = index + 1;
        return;
    }
    changedFirst_ = std::min(changedFirst_, index);
    changedEnd_ = std::max(changedEnd_, index + 1);
}

bool LiveReport::changedLines(ChangedLines* changed) const
{
    if (!built_ || previous_) return false;
    const std::size_t count = lineCount();
    if (!changedAny_) {
        *changed = {count, previousCount_, count};
        return true;
    }
    // The lines after the change are the same number in both contents.
    *changed = {changedFirst_, previousCount_ - (count - changedEnd_), changedEnd_};
    return true;
}

void LiveReport::refresh(ReportOrder order)
{
    ++version_;
    previous_.reset();
    edits_.clear();
    changedAny_ = false;
    previousCount_ = lineCount();
    previousGeneration_ = drivingGeneration();
    const bool stale = !built_ || order != order_ || counts_.generation() != countsGeneration_ ||
                       lastAccess_.generation() != lastAccessGeneration_ || counts_.writesLost() ||
                       lastAccess_.writesLost();
    if (stale) {
        rebuild(order);
    } else {
        // Many changes at once (after a long pause): keep the whole earlier content rather
        // than a long list of edits to undo for every old line asked for.
        if (counts_.writes().size() + lastAccess_.writes().size() > kMostEdits) {
            previous_ = freeze(true);
        }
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
            const std::size_t index = lines_.insert(position, inOrder);
            if (!previous_) {
                edits_.push_back(
                    {Edit::Insert, static_cast<std::uint32_t>(index), position, shown_[p]});
                noteInserted(index);
            }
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
