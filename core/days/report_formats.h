// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/days/day_report.h"

namespace dwellmark::core {

enum class ReportFormat { Text, Csv, Json, Html };

// "text", "csv", "json" or "html".
std::optional<ReportFormat> ParseReportFormat(std::string_view name);

// The report as UTF-8 bytes.
std::string WriteReport(const DayReport& report, ReportFormat format);

// A readable table: the totals, then the applications and the windows, each with its time
// (HH:MM:SS) and share, most first.
std::string ReportText(const DayReport& report);
// RFC 4180 (CR LF, quotes where needed), header
// date,machine,application,window,seconds,economized_seconds,wasted_seconds.
std::string ReportCsv(const DayReport& report);
// One object: period, machines, totals, days (per-day totals), rows (as the CSV's).
std::string ReportJson(const DayReport& report);
// One self-contained page: the tables and the charts (a timeline of the last days, the top
// applications per day, economized against wasted per day), chart code inlined.
std::string ReportHtml(const DayReport& report);

// The duration text of the program, for any number of seconds.
std::string DurationText(std::int64_t seconds);
// "12.5%" of `part` in `whole` (0.0% when whole is 0).
std::string ShareText(std::int64_t part, std::int64_t whole);
// `value` with `decimals` digits after a point, rounded as printf rounds in the "C" locale,
// whatever locale the program runs in: a decimal comma would break the CSV, the JSON and the
// page's chart data alike.
std::string DecimalText(double value, int decimals);
// Appends `field` to a CSV line, quoted as RFC 4180 asks where it holds a comma, a quote or a
// line break.
void AppendCsvField(std::string& out, std::string_view field);
// Appends `text` to a page with the characters that HTML reads as markup escaped.
void AppendHtmlText(std::string& out, std::string_view text);

}  // namespace dwellmark::core
