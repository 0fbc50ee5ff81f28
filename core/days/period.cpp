// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/days/period.h"

#include <optional>

namespace dwellmark::core {

namespace {

CivilDate addDays(CivilDate date, std::int64_t days)
{
    return DateOfDayNumber(DayNumber(date) + days);
}

CivilDate lastOfMonth(int year, int month)
{
    const CivilDate next = month == 12 ? CivilDate{year + 1, 1, 1} : CivilDate{year, month + 1, 1};
    return addDays(next, -1);
}

std::optional<Period> single(std::string_view text, CivilDate today, int firstDayOfWeek)
{
    if (text == "today") return Period{today, today};
    if (text == "yesterday") {
        const CivilDate day = addDays(today, -1);
        return Period{day, day};
    }
    if (text == "week" || text == "last-week") {
        const int back = (IsoWeekday(today) - firstDayOfWeek + 7) % 7;
        CivilDate start = addDays(today, -back);
        if (text == "last-week") start = addDays(start, -7);
        return Period{start, addDays(start, 6)};
    }
    if (text == "month")
        return Period{{today.year, today.month, 1}, lastOfMonth(today.year, today.month)};
    if (text == "last-month") {
        const int year = today.month == 1 ? today.year - 1 : today.year;
        const int month = today.month == 1 ? 12 : today.month - 1;
        return Period{{year, month, 1}, lastOfMonth(year, month)};
    }
    if (const std::optional<CivilDate> date = ParseDateText(text)) return Period{*date, *date};
    return std::nullopt;
}

PeriodParse failure(std::string text)
{
    PeriodParse parse;
    parse.error = std::move(text);
    return parse;
}

}  // namespace

PeriodParse ParsePeriod(std::string_view text, CivilDate today, int firstDayOfWeek)
{
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7) firstDayOfWeek = 1;
    const std::string quoted = "'" + std::string(text) + "'";
    const std::string_view kNames =
        "today, yesterday, week, last-week, month, last-month, YYYY-MM-DD or FROM..TO";
    std::optional<Period> period;
    const std::size_t dots = text.find("..");
    if (dots == std::string_view::npos) {
        period = single(text, today, firstDayOfWeek);
        if (!period)
            return failure("Unknown period " + quoted + ": use " + std::string(kNames) + ".");
    } else {
        const std::string_view left = text.substr(0, dots), right = text.substr(dots + 2);
        const std::optional<Period> from = single(left, today, firstDayOfWeek);
        const std::optional<Period> to = single(right, today, firstDayOfWeek);
        if (!from || !to) {
            return failure("Unknown period " + quoted + ": FROM and TO of FROM..TO are each " +
                           "a date YYYY-MM-DD or one of today, yesterday, week, last-week, " +
                           "month, last-month.");
        }
        if (to->to < from->from) {
            return failure("The period " + quoted + " ends before it starts.");
        }
        period = Period{from->from, to->to};
    }
    if (DayNumber(period->to) - DayNumber(period->from) >= kLongestPeriodDays) {
        return failure("The period " + quoted + " is longer than 100 years.");
    }
    PeriodParse parse;
    parse.ok = true;
    parse.period = *period;
    return parse;
}

}  // namespace dwellmark::core
