// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dwellmark::core {

struct ChartColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const ChartColour&) const = default;
};

// The colours applications are drawn in, by the HTML report and by the Days page alike. Hues
// apart from the green and red of economized and wasted time, all of one middle lightness, so
// that each stands out at least 3:1 from a white page and from a dark one.
std::span<const ChartColour> ApplicationPalette();
// The applications that have no colour of their own in a chart, together ("Other").
inline constexpr ChartColour kOtherApplicationsColour{0x7f, 0x7a, 0x74};

// "#rrggbb".
std::string ColourHex(ChartColour colour);

// The palette colour of each application of a period, given with its samples, in the order
// given. An application keeps its colour from one report to the next: the colour comes from
// its key alone. Only where two of the period's applications with most time (as many as the
// palette has colours) would share one does the one with less time take the next free one,
// so that the charts tell them apart; ties go by key, so that every chart of one period
// agrees.
std::vector<std::size_t> ApplicationColourSlots(
    const std::vector<std::pair<std::string_view, std::int64_t>>& applications);

// The program's file name in an application key, which is the file name, a blank and the
// program's full path ("writer" of "writer /usr/bin/writer", also where the name holds
// blanks); the text before the first blank of a key of another form, or the whole key.
std::string_view ApplicationFileName(std::string_view key);

}  // namespace dwellmark::core
