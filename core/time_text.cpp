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

std::u16string LastAccessText(int hour, int minute)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", hour, minute);
    return ascii(buf);
}

}  // namespace dwellmark::core
