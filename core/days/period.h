// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "core/journal/local_time.h"

namespace dwellmark::core {

// A run of whole days, both ends included.
struct Period {
    CivilDate from;
    CivilDate to;
    bool operator==(const Period&) const = default;
};

// The longest period a report covers; longer ones are mistakes (a year typed wrong).
inline constexpr int kLongestPeriodDays = 100 * 366;

struct PeriodParse {
    bool ok = false;
    Period period;
    std::string error;  // one line, when not ok
};

// "today", "yesterday", "week", "last-week", "month", "last-month" (whole calendar weeks and
// months, weeks starting on `firstDayOfWeek`, 1 = Monday ... 7 = Sunday), a date "YYYY-MM-DD",
// or "FROM..TO" whose ends are any of these (from the start of FROM to the end of TO).
PeriodParse ParsePeriod(std::string_view text, CivilDate today, int firstDayOfWeek);

}  // namespace dwellmark::core
