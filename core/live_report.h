// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/keyed_map.h"
#include "core/position_order.h"
#include "core/report_views.h"
#include "core/text_ids.h"

namespace dwellmark::core {

// One report view (the lines of a pair of maps, in one of the two orders) kept up to date
// as the ledger changes instead of being sorted again at every refresh. refresh() replays
// the maps' write journals: a tick moves one key, which costs a few binary searches however
// many keys there are. What it shows after each refresh is exactly what
// ReportSnapshot::Build would show for the maps at that moment, ties included.
//
// Between two refreshes it keeps showing the ledger as it was at the last one, so a paused
// view stays still; and it can still give the lines as they were before the last refresh,
// so that whoever replaces the old content with the new can compare the two. It reads the
// maps' key texts when asked for a line, so the maps must outlive it; once the map that
// drives the order has been emptied, it has no lines until the next refresh. One LiveReport
// per pair of maps: it consumes their journals.
class LiveReport {
public:
    LiveReport(const CountMap& counts, const TextMap& lastAccess);
    LiveReport(const LiveReport&) = delete;
    LiveReport& operator=(const LiveReport&) = delete;

    // Brings the view up to the maps' present content, in `order`. A change of order, an
    // emptied map or a journal that gave up builds the whole view again.
    void refresh(ReportOrder order);

    ReportOrder order() const { return order_; }
    std::size_t lineCount() const;
    std::u16string line(std::size_t index) const;
    // Total seconds of the view, wrapped to 32 bits.
    std::int32_t totalSeconds() const
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(totalSamples_) * 3u);
    }
    // The index of a line with the most code units; npos when there are no lines.
    std::size_t longestLine() const;
    // Changes at every refresh.
    std::uint64_t version() const { return version_; }

    // The lines as they were before the last refresh (none before the first).
    std::size_t previousLineCount() const;
    std::u16string previousLine(std::size_t index) const;

    // Where the last refresh changed the lines, known without comparing any: lines
    // [first, previousEnd) of the earlier content became lines [first, end), and the lines
    // before and after are the same in both. False when the last refresh built the view anew
    // or changed too much to follow (then only a comparison tells).
    struct ChangedLines {
        std::size_t first = 0;
        std::size_t previousEnd = 0;
        std::size_t end = 0;
    };
    bool changedLines(ChangedLines* changed) const;

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    // What a line shows for one position of the driving map, as of the last refresh.
    struct Shown {
        std::int32_t samples;
        std::uint32_t lastAccessId;
    };

    // A whole earlier content, kept when a refresh changes too much to be undone line by line.
    struct Frozen {
        ReportOrder order = ReportOrder::TimeSpent;
        std::uint64_t drivingGeneration = 0;
        std::vector<std::uint32_t> positions;  // in display order
        std::vector<Shown> shown;
        std::vector<std::u16string> texts;
    };
    // One change that the last refresh made: a line taken out (with what it showed), put in,
    // or changed in place (with what it showed).
    struct Edit {
        enum Kind : std::uint8_t { Erase, Insert, Change } kind;
        std::uint32_t index;
        std::uint32_t position;
        Shown shown;
    };

    std::uint64_t drivingGeneration() const;
    std::u16string lineOf(ReportOrder order, std::uint32_t position, const Shown& shown,
                          const std::vector<std::u16string>& texts) const;
    std::unique_ptr<Frozen> freeze(bool keepTexts);
    void rebuild(ReportOrder order);
    void update(std::uint32_t position);
    Shown currentValues(std::uint32_t position);
    std::size_t lineLength(std::uint32_t position) const;
    void noteLength(std::uint32_t position);
    void findLongest();
    bool before(std::uint32_t a, std::uint32_t b) const;

    const CountMap& counts_;
    const TextMap& lastAccess_;
    ReportOrder order_ = ReportOrder::TimeSpent;
    bool built_ = false;
    std::uint64_t countsGeneration_ = 0;
    std::uint64_t lastAccessGeneration_ = 0;
    std::uint64_t version_ = 0;

    std::vector<Shown> shown_;  // by position in the driving map
    std::vector<std::u16string> lastAccessTexts_;
    std::unique_ptr<TextIds> lastAccessIds_;
    std::uint32_t emptyTextId_ = 0;
    PositionOrder lines_;
    std::uint64_t totalSamples_ = 0;  // modulo 2^64; only its low 32 bits of x3 are shown
    std::size_t longestLength_ = 0;
    std::uint32_t longestPosition_ = 0;
    bool longestStale_ = false;

    // What the last refresh changed: a whole earlier content, or the edits to undo.
    std::unique_ptr<Frozen> previous_;
    std::vector<Edit> edits_;
    std::size_t previousCount_ = 0;
    std::uint64_t previousGeneration_ = 0;
    // The lines the last refresh touched, [changedFirst_, changedEnd_) as they stand now;
    // nothing touched while changedAny_ is false.
    bool changedAny_ = false;
    std::size_t changedFirst_ = 0;
    std::size_t changedEnd_ = 0;
    void noteErased(std::size_t index);
    void noteInserted(std::size_t index);
    void noteChanged(std::size_t index);
};

}  // namespace dwellmark::core
