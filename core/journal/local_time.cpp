// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/journal/local_time.h"

#include "core/os/system.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace dwellmark::core {

namespace {

namespace chr = std::chrono;

chr::year_month_day toYmd(CivilDate date)
{
    return chr::year_month_day{chr::year{date.year}, chr::month{static_cast<unsigned>(date.month)},
                               chr::day{static_cast<unsigned>(date.day)}};
}

bool digits(std::string_view text)
{
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

int number(std::string_view text)
{
    int value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

bool IsValidDate(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    return toYmd({year, month, day}).ok();
}

std::int64_t DayNumber(CivilDate date)
{
    return chr::sys_days{toYmd(date)}.time_since_epoch().count();
}

CivilDate DateOfDayNumber(std::int64_t days)
{
    const chr::year_month_day ymd{chr::sys_days{chr::days{days}}};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int IsoWeekday(CivilDate date)
{
    return static_cast<int>(chr::weekday{chr::sys_days{toYmd(date)}}.iso_encoding());
}

std::string DateText(CivilDate date)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::optional<CivilDate> ParseDateText(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!digits(y) || !digits(m) || !digits(d)) return std::nullopt;
    const CivilDate date{number(y), number(m), number(d)};
    if (date.year < 1 || !IsValidDate(date.year, date.month, date.day)) return std::nullopt;
    return date;
}

LocalDateTime SystemTimeZone::toLocal(std::int64_t unixSeconds) const
{
    const std::tm tm = os::LocalTime(static_cast<std::time_t>(unixSeconds));
    LocalDateTime local;
    local.date = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    local.hour = tm.tm_hour;
    local.minute = tm.tm_min;
    local.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    // Worked out rather than read from tm_gmtoff, which not every C library has.
    const std::int64_t wall = DayNumber(local.date) * 86400 + local.secondOfDay();
    local.utcOffsetSeconds = static_cast<int>(wall - unixSeconds);
    return local;
}

std::int64_t NextLocalMidnight(std::int64_t unixSeconds, const LocalTimeZone& zone)
{
    const LocalDateTime start = zone.toLocal(unixSeconds);
    // Where midnight falls when the offset stays as it is; a change of offset that day moves
    // it by at most a few hours, so the search looks a day either side of that guess.
    const std::int64_t guess = unixSeconds - start.secondOfDay() + 86400;
    std::int64_t low = unixSeconds;  // its date is the start's
    std::int64_t high = guess + 86400;
    if (zone.toLocal(guess).date > start.date && zone.toLocal(guess - 1).date == start.date) {
        return guess;
    }
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        if (zone.toLocal(middle).date > start.date)
            high = middle;
        else
            low = middle;
    }
    return high;
}

}  // namespace dwellmark::core
