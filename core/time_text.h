// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dwellmark::core {

// "%.2d:%.2d:%.2d" of signed hours, minutes and seconds with truncating division:
// 360000 -> "100:00:00", -3700 -> "-01:-01:-40".
std::u16string TotalSecToHMS(std::int32_t seconds);
// The length of TotalSecToHMS(seconds), worked out from the number alone.
std::size_t DurationTextLength(std::int32_t seconds);

// "%02d:%02d" of a 24-hour clock hour and minute: the last-access text.
std::u16string LastAccessText(int hour, int minute);

}  // namespace dwellmark::core
