// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of each report form that show time per category; each adds nothing when the
// report was not asked for by category.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/days/day_report.h"

namespace dwellmark::core {

// The "Categories" table of the text form, nested as the tree is, with each category's
// time and share of `wholeSamples`.
void AppendCategoryText(std::string& out, const DayReport& report, std::int64_t wholeSamples);
// The CSV form by category: header date,machine,category,seconds,economized_seconds,
// wasted_seconds; one row per day, machine and category that took time, its own time (the
// time of the categories under it has rows of their own).
std::string ReportCategoryCsv(const DayReport& report);
// ,"categories":[...] for the JSON object.
void AppendCategoryJson(std::string& out, const DayReport& report);
// ,"category":"..." for a row of the JSON form.
void AppendCategoryJsonRow(std::string& out, const DayReport& report, std::size_t row);
// The HTML form's "Categories" table and per-day chart, and the script that draws the chart
// (to follow the chart library).
void AppendCategoryHtml(std::string& out, const DayReport& report, std::int64_t wholeSamples);
void AppendCategoryHtmlScript(std::string& out, const DayReport& report);

}  // namespace dwellmark::core
