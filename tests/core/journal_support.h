// SPDX-License-Identifier: GPL-3.0-or-later
// Time zones for journal tests: a fixed offset, and the system's conversion driven through TZ
// with a rule string, which needs no zone database.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/journal/local_time.h"

class FixedZone final : public dwellmark::core::LocalTimeZone {
public:
    explicit FixedZone(int offsetSeconds) : offset_(offsetSeconds) {}
    dwellmark::core::LocalDateTime toLocal(std::int64_t t) const override
    {
        const std::int64_t wall = t + offset_;
        std::int64_t days = wall / 86400;
        std::int64_t rest = wall % 86400;
        if (rest < 0) {
            rest += 86400;
            --days;
        }
        dwellmark::core::LocalDateTime local;
        local.date = dwellmark::core::DateOfDayNumber(days);
        local.hour = static_cast<int>(rest / 3600);
        local.minute = static_cast<int>(rest / 60 % 60);
        local.second = static_cast<int>(rest % 60);
        local.utcOffsetSeconds = offset_;
        return local;
    }

private:
    int offset_;
};

#ifndef _WIN32
// Central European time as Berlin keeps it: +01:00, and +02:00 from the last Sunday of March
// 02:00 to the last Sunday of October 03:00. A POSIX rule in TZ: the C runtime of Windows reads
// no such rules, so there the system's own zone cannot be driven from a test.
class BerlinTime {
public:
    BerlinTime()
    {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
    }
    ~BerlinTime()
    {
        if (had_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    const dwellmark::core::LocalTimeZone& zone() const { return zone_; }

private:
    bool had_ = false;
    std::string old_;
    dwellmark::core::SystemTimeZone zone_;
};
#endif

// Unix seconds of a UTC wall time.
inline std::int64_t Utc(dwellmark::core::CivilDate date, int h, int m, int s)
{
    return dwellmark::core::DayNumber(date) * 86400 + h * 3600 + m * 60 + s;
}
