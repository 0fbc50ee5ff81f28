// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "core/days/application_colours.h"
#include "core/days/chart_script.h"
#include "core/days/json_text.h"
#include "core/days/report_categories.h"
#include "core/days/report_formats.h"

namespace dwellmark::core {

namespace {

// The windows table stops here; the CSV has every row.
constexpr std::size_t kMostWindowRows = 1000;
// Applications that get a colour of their own in the per-day bars; the rest are "Other".
constexpr std::size_t kStackedApplications = 8;

std::string hours(std::int64_t samples)
{
    return DecimalText(static_cast<double>(samples * kReportSecondsPerSample) / 3600.0, 4);
}

std::string duration(std::int64_t samples)
{
    return DurationText(samples * kReportSecondsPerSample);
}

void appendNumbers(std::string& out, const std::vector<std::int64_t>& samples)
{
    out.push_back('[');
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i) out.push_back(',');
        out += hours(samples[i]);
    }
    out.push_back(']');
}

void appendStrings(std::string& out, const std::vector<std::string>& texts)
{
    out.push_back('[');
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) out.push_back(',');
        AppendJsonString(out, texts[i], true);
    }
    out.push_back(']');
}

int signNumber(RuleSign sign)
{
    switch (sign) {
        case RuleSign::Positive:
            return 1;
        case RuleSign::Negative:
            return 2;
        case RuleSign::Both:
            return 3;
        case RuleSign::None:
            break;
    }
    return 0;
}

// What the charts draw, as JSON for the page's script. Each application is named by its
// program's file name, with its whole key for the tooltips, and drawn in its own colour in
// every chart.
std::string chartData(const DayReport& report, const std::vector<KeyTotal>& applications)
{
    const std::size_t dayCount = report.days.size();
    std::vector<std::string> days;
    for (const ReportDay& day : report.days) days.push_back(DateText(day.date));

    std::vector<std::string> colourOf(report.applications.size(),
                                      ColourHex(kOtherApplicationsColour));
    {
        std::vector<std::pair<std::string_view, std::int64_t>> ranked;
        for (const KeyTotal& t : applications)
            ranked.emplace_back(report.applications[t.key], t.samples);
        const std::vector<std::size_t> slots = ApplicationColourSlots(ranked);
        for (std::size_t i = 0; i < applications.size(); ++i)
            colourOf[applications[i].key] = ColourHex(ApplicationPalette()[slots[i]]);
    }
    const auto fileName = [&](std::uint32_t application) {
        return std::string(ApplicationFileName(report.applications[application]));
    };

    const std::size_t stacked = std::min(applications.size(), kStackedApplications);
    std::vector<std::int64_t> slot(report.applications.size(), static_cast<std::int64_t>(stacked));
    std::vector<std::string> stackNames, stackKeys, stackColours;
    for (std::size_t i = 0; i < stacked; ++i) {
        const std::uint32_t key = applications[i].key;
        slot[key] = static_cast<std::int64_t>(i);
        stackNames.push_back(fileName(key));
        stackKeys.push_back(report.applications[key]);
        stackColours.push_back(colourOf[key]);
    }
    if (applications.size() > stacked) {
        stackNames.push_back("Other");
        stackKeys.push_back(std::to_string(applications.size() - stacked) + " other applications");
        stackColours.push_back(ColourHex(kOtherApplicationsColour));
    }
    std::vector<std::vector<std::int64_t>> stack(stackNames.size(),
                                                 std::vector<std::int64_t>(dayCount, 0));
    for (const ReportRow& row : report.rows) {
        const auto s = static_cast<std::size_t>(slot[row.application]);
        if (s < stack.size()) stack[s][static_cast<std::size_t>(row.day)] += row.samples;
    }
    std::vector<std::int64_t> economized, wasted;
    for (const ReportDay& day : report.days) {
        economized.push_back(day.economizedSamples);
        wasted.push_back(day.wastedSamples);
    }

    // The timeline: one row per day and machine that holds anything.
    std::vector<std::string> labels, timelineApps, timelineKeys, timelineColours;
    std::vector<std::int64_t> appSlot(report.applications.size(), -1);
    std::string spans = "[";
    std::int64_t lastRow = -1;
    std::int32_t rowDay = -1;
    std::uint32_t rowMachine = 0;
    for (const TimelineSpan& span : report.timeline) {
        if (span.day != rowDay || span.machine != rowMachine || lastRow < 0) {
            rowDay = span.day;
            rowMachine = span.machine;
            labels.push_back(days[static_cast<std::size_t>(span.day)] + " " +
                             report.machines[span.machine]);
            lastRow = static_cast<std::int64_t>(labels.size()) - 1;
        }
        std::int64_t app = span.kind == JournalKind::Away     ? -1
                           : span.kind == JournalKind::Paused ? -2
                                                              : -3;
        if (span.kind == JournalKind::Window) {
            std::int64_t& s = appSlot[span.application];
            if (s < 0) {
                s = static_cast<std::int64_t>(timelineApps.size());
                timelineApps.push_back(fileName(span.application));
                timelineKeys.push_back(report.applications[span.application]);
                timelineColours.push_back(colourOf[span.application]);
            }
            app = s;
        }
        if (spans.size() > 1) spans.push_back(',');
        const double start = span.startSecond / 3600.0;
        const double end = std::min(24.0, (span.startSecond + span.samples * 3.0) / 3600.0);
        spans += "[" + std::to_string(lastRow) + "," + DecimalText(start, 4) + "," +
                 DecimalText(end, 4) + "," + std::to_string(app) + "," +
                 std::to_string(signNumber(span.sign)) + "]";
    }
    spans += "]";

    std::string out = "{\"days\":";
    appendStrings(out, days);
    out += ",\"stackApps\":";
    appendStrings(out, stackNames);
    out += ",\"stackKeys\":";
    appendStrings(out, stackKeys);
    out += ",\"stackColours\":";
    appendStrings(out, stackColours);
    out += ",\"stack\":[";
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (i) out.push_back(',');
        appendNumbers(out, stack[i]);
    }
    out += "],\"economized\":";
    appendNumbers(out, economized);
    out += ",\"wasted\":";
    appendNumbers(out, wasted);
    out += ",\"timelineLabels\":";
    appendStrings(out, labels);
    out += ",\"timelineApps\":";
    appendStrings(out, timelineApps);
    out += ",\"timelineKeys\":";
    appendStrings(out, timelineKeys);
    out += ",\"timelineColours\":";
    appendStrings(out, timelineColours);
    out += ",\"spans\":" + spans + "}";
    return out;
}

constexpr std::string_view kStyle = R"(
:root { color-scheme: light dark; --grid: rgba(0,0,0,0.12); }
@media (prefers-color-scheme: dark) { :root { --grid: rgba(255,255,255,0.16); } }
body { font-family: "DejaVu Sans", sans-serif; margin: 1.5em; max-width: 72em; }
h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 1.6em; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { padding: 0.2em 0.7em; border-bottom: 1px solid var(--grid); text-align: left; }
td.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
caption { text-align: left; font-weight: bold; padding: 0.3em 0; }
.chart { position: relative; height: 22em; }
.totals span { margin-right: 1.5em; white-space: nowrap; }
)";

constexpr std::string_view kScript = R"(
(function () {
  var data = JSON.parse(document.getElementById('report-data').textContent);
  var css = getComputedStyle(document.body);
  Chart.defaults.color = css.color;
  Chart.defaults.borderColor = css.getPropertyValue('--grid');
  Chart.defaults.animation = false;
  Chart.defaults.maintainAspectRatio = false;
  function colour(i) { return i === -1 ? '#9e9e9e' : i === -2 ? '#c8c8c8' : i === -3 ? '#7a6a8a' : data.timelineColours[i]; }
  // A legend names the program; pointing at it gives the whole application key.
  var legend = {
    onHover: function (e, item, l) { l.chart.canvas.title = l.chart.data.datasets[item.datasetIndex].key || ''; },
    onLeave: function (e, item, l) { l.chart.canvas.title = ''; } };
  function clock(h) { var m = Math.round(h * 60); return String(Math.floor(m / 60)).padStart(2, '0') + ':' + String(m % 60).padStart(2, '0'); }
  var signColour = ['rgba(0,0,0,0)', '#2e7d32', '#c62828', '#6a1b9a'];

  if (data.spans.length) {
    var groups = new Map();
    data.spans.forEach(function (s) {
      if (!groups.has(s[3])) groups.set(s[3], []);
      groups.get(s[3]).push({ x: [s[1], s[2]], y: data.timelineLabels[s[0]], sign: s[4] });
    });
    var sets = [];
    groups.forEach(function (points, app) {
      sets.push({ label: app === -1 ? 'Away' : app === -2 ? 'Paused' : app === -3 ? 'Private' : data.timelineApps[app],
                  key: app < 0 ? '' : data.timelineKeys[app],
                  data: points, backgroundColor: colour(app),
                  borderColor: points.map(function (p) { return signColour[p.sign]; }),
                  borderWidth: 2, borderSkipped: false, grouped: false, barPercentage: 0.8 });
    });
    var box = document.getElementById('timeline-box');
    box.style.height = (data.timelineLabels.length * 2.2 + 6) + 'em';
    new Chart(document.getElementById('timeline'), {
      type: 'bar', data: { labels: data.timelineLabels, datasets: sets },
      options: { indexAxis: 'y',
        scales: { x: { min: 0, max: 24, ticks: { stepSize: 2, callback: function (v) { return v + ':00'; } } } },
        plugins: { legend: legend, tooltip: { callbacks: { label: function (c) {
          var sign = ['', ', positive rule', ', negative rule', ', both rules'][c.raw.sign];
          return (c.dataset.key || c.dataset.label) + ' ' + clock(c.raw.x[0]) + '-' + clock(c.raw.x[1]) + sign; } } } } }
    });
  } else {
    document.getElementById('timeline-box').textContent = 'No samples in this period.';
  }

  new Chart(document.getElementById('per-day'), {
    type: 'bar',
    data: { labels: data.days, datasets: data.stackApps.map(function (name, i) {
      return { label: name, key: data.stackKeys[i], data: data.stack[i],
               backgroundColor: data.stackColours[i] }; }) },
    options: { scales: { x: { stacked: true }, y: { stacked: true, title: { display: true, text: 'hours' } } },
      plugins: { legend: legend, tooltip: { callbacks: { title: function (items) {
        return items.length ? items[0].dataset.key + ', ' + items[0].label : ''; } } } } }
  });

  new Chart(document.getElementById('points'), {
    type: 'bar',
    data: { labels: data.days, datasets: [
      { label: 'Economized', data: data.economized, backgroundColor: '#2e7d32' },
      { label: 'Wasted', data: data.wasted, backgroundColor: '#c62828' } ] },
    options: { scales: { y: { title: { display: true, text: 'hours' } } } }
  });
})();
)";

}  // namespace

std::string ReportHtml(const DayReport& report)
{
    const ReportDay total = PeriodTotals(report);
    const std::vector<KeyTotal> applications = ApplicationTotals(report);
    const std::vector<KeyTotal> windows = WindowTotals(report);
    std::string period = DateText(report.period.from);
    if (report.period.to != report.period.from) period += " to " + DateText(report.period.to);

    std::string out;
    out.reserve(ChartScript().size() + 64 * 1024 + windows.size() * 160);
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Whatever a title holds, the page loads nothing from anywhere.
    out +=
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    AppendHtmlText(out, "Dwellmark report " + period);
    out += "</title>\n<style>";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n<h1>";
    AppendHtmlText(out, "Dwellmark report " + period);
    if (!report.periodText.empty() && report.periodText != period) {
        out += " <small>(";
        AppendHtmlText(out, report.periodText);
        out += ")</small>";
    }
    out += "</h1>\n<p>Machines: ";
    std::string machines;
    for (const std::string& m : report.machines) machines += (machines.empty() ? "" : ", ") + m;
    AppendHtmlText(out, machines.empty() ? std::string("none") : machines);
    out +=
        "</p>\n<p class=\"totals\" id=\"totals\"><span>Tracked <b id=\"total-seconds\" "
        "data-seconds=\"" +
        std::to_string(total.samples * kReportSecondsPerSample) + "\">" + duration(total.samples) +
        "</b></span><span>Economized <b>" + duration(total.economizedSamples) +
        "</b></span><span>Wasted <b>" + duration(total.wastedSamples) +
        "</b></span><span>Away <b>" + duration(total.awaySamples) + "</b></span><span>Paused <b>" +
        duration(total.pausedSamples) + "</b></span>";
    if (total.privateSamples)
        out += "<span>Private <b>" + duration(total.privateSamples) + "</b></span>";
    out += "</p>\n";

    out +=
        "<h2>Timeline</h2>\n<div class=\"chart\" id=\"timeline-box\"><canvas id=\"timeline\" "
        "role=\"img\" aria-label=\"Timeline of the last days: which application was in front "
        "when; the tables below hold the numbers\"></canvas></div>\n";
    out +=
        "<h2>Top applications per day</h2>\n<div class=\"chart\"><canvas id=\"per-day\" "
        "role=\"img\" aria-label=\"Hours per day of the top applications, stacked; the table "
        "of days below holds the numbers\"></canvas></div>\n";
    out +=
        "<h2>Economized and wasted per day</h2>\n<div class=\"chart\"><canvas id=\"points\" "
        "role=\"img\" aria-label=\"Economized and wasted hours per day; the table of days "
        "below holds the numbers\"></canvas></div>\n";

    AppendCategoryHtml(out, report, total.samples);

    out +=
        "<table id=\"days\">\n<caption>Days</caption>\n<tr><th>Date</th><th>Tracked</th>"
        "<th>Economized</th><th>Wasted</th><th>Away</th><th>Paused</th></tr>\n";
    for (const ReportDay& day : report.days) {
        out += "<tr><td>" + DateText(day.date) + "</td><td class=\"n\">" + duration(day.samples) +
               "</td><td class=\"n\">" + duration(day.economizedSamples) + "</td><td class=\"n\">" +
               duration(day.wastedSamples) + "</td><td class=\"n\">" + duration(day.awaySamples) +
               "</td><td class=\"n\">" + duration(day.pausedSamples) + "</td></tr>\n";
    }
    out += "</table>\n";

    const auto table = [&](const char* id, const char* caption, const char* what,
                           const std::vector<KeyTotal>& totals,
                           const std::vector<std::string>& texts, std::size_t most) {
        out += std::string("<table id=\"") + id + "\">\n<caption>" + caption +
               "</caption>\n<tr><th>Time</th><th>Share</th><th>" + what + "</th></tr>\n";
        for (std::size_t i = 0; i < totals.size() && i < most; ++i) {
            out += "<tr><td class=\"n\">" + duration(totals[i].samples) + "</td><td class=\"n\">" +
                   ShareText(totals[i].samples, total.samples) + "</td><td>";
            AppendHtmlText(out, texts[totals[i].key]);
            out += "</td></tr>\n";
        }
        out += "</table>\n";
        if (totals.size() > most) {
            out += "<p>" + std::to_string(totals.size() - most) +
                   " more, each shorter; the CSV report lists them all.</p>\n";
        }
    };
    table("applications", "Applications", "Application", applications, report.applications,
          applications.size());
    table("windows", "Windows", "Window", windows, report.windows, kMostWindowRows);

    out += "<script type=\"application/json\" id=\"report-data\">";
    out += chartData(report, applications);
    out += "</script>\n<script>\n";
    out += ChartScript();
    out += "\n</script>\n<script>";
    out += kScript;
    out += "</script>\n";
    AppendCategoryHtmlScript(out, report);
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace dwellmark::core
