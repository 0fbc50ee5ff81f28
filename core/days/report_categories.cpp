// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/days/report_categories.h"

#include <cstdio>
#include <map>

#include "core/categories/category_report.h"
#include "core/days/json_text.h"
#include "core/days/report_formats.h"

namespace dwellmark::core {

namespace {

std::string seconds(std::int64_t samples)
{
    return std::to_string(samples * kReportSecondsPerSample);
}

// Hours with four decimals, whatever the locale.
std::string hours(std::int64_t samples)
{
    const std::int64_t secondsTotal = samples * kReportSecondsPerSample;
    const std::int64_t tenThousandths = (secondsTotal * 10000 + 1800) / 3600;
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%04lld", static_cast<long long>(tenThousandths / 10000),
                  static_cast<long long>(tenThousandths % 10000));
    return text;
}

constexpr std::string_view kCategoryScript = R"(
(function () {
  var data = JSON.parse(document.getElementById('category-data').textContent);
  var palette = ['#4e79a7', '#f28e2b', '#e15759', '#76b7b2', '#59a14f', '#edc948', '#b07aa1',
                 '#ff9da7', '#9c755f', '#86bcb6', '#d37295', '#a0cbe8'];
  new Chart(document.getElementById('category-per-day'), {
    type: 'bar',
    data: { labels: data.days, datasets: data.names.map(function (name, i) {
      return { label: name, data: data.hours[i],
               backgroundColor: data.uncategorised[i] ? '#9e9e9e' : palette[i % palette.length] }; }) },
    options: { scales: { x: { stacked: true }, y: { stacked: true, title: { display: true, text: 'hours' } } } }
  });
})();
)";

}  // namespace

void AppendCategoryText(std::string& out, const DayReport& report, std::int64_t wholeSamples)
{
    if (!report.categories) return;
    out += "\nCategories\n";
    const std::vector<CategoryNode>& nodes = report.categories->nodes;
    if (nodes.empty()) out += "  (none)\n";
    std::size_t width = 8;
    for (const CategoryNode& node : nodes)
        width = std::max(width, DurationText(node.samples * kReportSecondsPerSample).size());
    for (const CategoryNode& node : nodes) {
        const std::string duration = DurationText(node.samples * kReportSecondsPerSample);
        const std::string share = ShareText(node.samples, wholeSamples);
        out += "  " + std::string(width - duration.size(), ' ') + duration + "  " +
               std::string(share.size() < 6 ? 6 - share.size() : 0, ' ') + share + "  " +
               std::string(static_cast<std::size_t>(node.depth) * 2, ' ') + node.name + "\n";
    }
}

std::string ReportCategoryCsv(const DayReport& report)
{
    std::string out = "date,machine,category,seconds,economized_seconds,wasted_seconds\r\n";
    if (!report.categories) return out;
    const CategoryBreakdown& categories = *report.categories;
    struct Sum {
        std::int64_t samples = 0, economized = 0, wasted = 0;
    };
    // The rows come by day and machine; each stretch of one day and machine gives its rows in
    // the order of the tree.
    std::size_t r = 0;
    while (r < report.rows.size()) {
        const std::int32_t day = report.rows[r].day;
        const std::uint32_t machine = report.rows[r].machine;
        std::map<std::uint32_t, Sum> sums;
        for (; r < report.rows.size() && report.rows[r].day == day &&
               report.rows[r].machine == machine;
             ++r) {
            Sum& sum = sums[categories.rowNode[r]];
            sum.samples += report.rows[r].samples;
            sum.economized += report.rows[r].economizedSamples;
            sum.wasted += report.rows[r].wastedSamples;
        }
        for (const auto& [node, sum] : sums) {
            out += DateText(report.days[static_cast<std::size_t>(day)].date);
            out.push_back(',');
            AppendCsvField(out, report.machines[machine]);
            out.push_back(',');
            AppendCsvField(out, categories.nodes[node].path);
            out += "," + seconds(sum.samples) + "," + seconds(sum.economized) + "," +
                   seconds(sum.wasted) + "\r\n";
        }
    }
    return out;
}

void AppendCategoryJson(std::string& out, const DayReport& report)
{
    if (!report.categories) return;
    const std::vector<CategoryNode>& nodes = report.categories->nodes;
    out += ",\n\"categories\":[";
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const CategoryNode& node = nodes[i];
        out += i ? ",\n" : "\n";
        out += "{\"category\":";
        AppendJsonString(out, node.path, false);
        out += ",\"name\":";
        AppendJsonString(out, node.name, false);
        out += ",\"parent\":";
        if (node.parent < 0)
            out += "null";
        else
            AppendJsonString(out, nodes[static_cast<std::size_t>(node.parent)].path, false);
        out += ",\"depth\":" + std::to_string(node.depth);
        out += ",\"uncategorised\":";
        out += node.uncategorised ? "true" : "false";
        out += ",\"seconds\":" + seconds(node.samples);
        out += ",\"own_seconds\":" + seconds(node.ownSamples);
        out += ",\"economized_seconds\":" + seconds(node.economizedSamples);
        out += ",\"wasted_seconds\":" + seconds(node.wastedSamples) + "}";
    }
    out += "]";
}

void AppendCategoryJsonRow(std::string& out, const DayReport& report, std::size_t row)
{
    if (!report.categories || row >= report.categories->rowNode.size()) return;
    out += ",\"category\":";
    AppendJsonString(out, report.categories->nodes[report.categories->rowNode[row]].path, false);
}

void AppendCategoryHtml(std::string& out, const DayReport& report, std::int64_t wholeSamples)
{
    if (!report.categories) return;
    const std::vector<CategoryNode>& nodes = report.categories->nodes;
    out +=
        "<h2>Categories per day</h2>\n<div class=\"chart\"><canvas id=\"category-per-day\" "
        "role=\"img\" aria-label=\"Hours per day of each top category, stacked; the table of "
        "categories below holds the numbers\"></canvas></div>\n";
    // Parents' names are there for a screen reader, which reads no indentation.
    out +=
        "<style>.sr { position: absolute; width: 1px; height: 1px; overflow: hidden; "
        "clip-path: inset(50%); white-space: nowrap; }</style>\n";
    out +=
        "<table id=\"categories\">\n<caption>Categories</caption>\n<tr><th>Time</th>"
        "<th>Share</th><th>Category</th></tr>\n";
    for (const CategoryNode& node : nodes) {
        out += "<tr><td class=\"n\">" + DurationText(node.samples * kReportSecondsPerSample) +
               "</td><td class=\"n\">" + ShareText(node.samples, wholeSamples) +
               "</td><td style=\"padding-left:calc(0.7em + " + std::to_string(node.depth) +
               " * 1.5em)\" title=\"";
        AppendHtmlText(out, node.path);
        out += "\">";
        if (node.depth > 0) {
            out += "<span class=\"sr\">";
            AppendHtmlText(out, nodes[static_cast<std::size_t>(node.parent)].path);
            out += "/</span>";
        }
        AppendHtmlText(out, node.name);
        out += "</td></tr>\n";
    }
    out += "</table>\n";
}

void AppendCategoryHtmlScript(std::string& out, const DayReport& report)
{
    if (!report.categories) return;
    const CategoryBreakdown& categories = *report.categories;
    out += "<script type=\"application/json\" id=\"category-data\">{\"days\":[";
    for (std::size_t i = 0; i < report.days.size(); ++i) {
        if (i) out.push_back(',');
        AppendJsonString(out, DateText(report.days[i].date), true);
    }
    out += "],\"names\":[";
    for (std::size_t i = 0; i < categories.roots.size(); ++i) {
        if (i) out.push_back(',');
        AppendJsonString(out, categories.nodes[categories.roots[i]].name, true);
    }
    out += "],\"uncategorised\":[";
    for (std::size_t i = 0; i < categories.roots.size(); ++i) {
        if (i) out.push_back(',');
        out += categories.nodes[categories.roots[i]].uncategorised ? "true" : "false";
    }
    out += "],\"hours\":[";
    for (std::size_t i = 0; i < categories.rootSamplesByDay.size(); ++i) {
        if (i) out.push_back(',');
        out.push_back('[');
        for (std::size_t d = 0; d < categories.rootSamplesByDay[i].size(); ++d) {
            if (d) out.push_back(',');
            out += hours(categories.rootSamplesByDay[i][d]);
        }
        out.push_back(']');
    }
    out += "]}</script>\n<script>";
    out += kCategoryScript;
    out += "</script>\n";
}

}  // namespace dwellmark::core
