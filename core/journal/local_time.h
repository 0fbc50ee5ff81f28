// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dwellmark::core {

// A day of the proleptic Gregorian calendar.
struct CivilDate {
    int year = 1970;
    int month = 1;
    int day = 1;
    auto operator<=>(const CivilDate&) const = default;
};

bool IsValidDate(int year, int month, int day);
// Days since 1970-01-01, and back.
std::int64_t DayNumber(CivilDate date);
CivilDate DateOfDayNumber(std::int64_t days);
// 1 = Monday ... 7 = Sunday.
int IsoWeekday(CivilDate date);
// "YYYY-MM-DD".
std::string DateText(CivilDate date);
// Exactly "YYYY-MM-DD" naming a real day of the years 0001 to 9999.
std::optional<CivilDate> ParseDateText(std::string_view text);

// A moment as the wall clock showed it, and how far that clock stood from UTC.
struct LocalDateTime {
    CivilDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int utcOffsetSeconds = 0;
    int secondOfDay() const { return hour * 3600 + minute * 60 + second; }
};

// Where local time comes from; tests drive the journal through a zone of their own.
class LocalTimeZone {
public:
    virtual ~LocalTimeZone() = default;
    // The local date and time at `unixSeconds` (seconds since 1970-01-01 UTC).
    virtual LocalDateTime toLocal(std::int64_t unixSeconds) const = 0;
};

// The system's local time (TZ, else the system's zone).
class SystemTimeZone final : public LocalTimeZone {
public:
    LocalDateTime toLocal(std::int64_t unixSeconds) const override;
};

// The first moment after `unixSeconds` whose local date is later than the date at
// `unixSeconds`: the next local midnight, which is not always 24 hours after the last one.
std::int64_t NextLocalMidnight(std::int64_t unixSeconds, const LocalTimeZone& zone);

}  // namespace dwellmark::core
