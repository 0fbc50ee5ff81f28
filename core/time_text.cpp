// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/time_text.h"

#include <cstdio>

#include "core/text.h"

namespace dwellmark::core {

std::u16string TotalSecToHMS(std::int32_t seconds)
{
    const std::int32_t hours = seconds / 3600;
    const std::int32_t rest = seconds % 3600;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2d:%.2d:%.2d", static_cast<int>(hours),
                  static_cast<int>(rest / 60), static_cast<int>(rest % 60));
    return ascii(buf);
}

namespace {

// Length of "%.2d" of `value`: at least two digits, and a sign when negative.
std::size_t PaddedLength(std::int32_t value)
{
    std::size_t digits = 1;
    for (std::int64_t rest = value < 0 ? -std::int64_t{value} : value; rest >= 10; rest /= 10) {
        ++digits;
    }
    return (value < 0 ? 1 : 0) + (digits < 2 ? 2 : digits);
}

}  // namespace

std::size_t DurationTextLength(std::int32_t seconds)
{
    const std::int32_t rest = seconds % 3600;
    return PaddedLength(seconds / 3600) + PaddedLength(rest / 60) + PaddedLength(rest % 60) + 2;
}

std::u16string LastAccessText(int hour, int minute)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", hour, minute);
    return ascii(buf);
}

}  // namespace dwellmark::core
