// SPDX-License-Identifier: GPL-3.0-or-later
// The text and CSV forms of a report, and what the forms share.
#include <charconv>
#include <limits>

#include "core/days/report_categories.h"
#include "core/days/report_formats.h"
#include "core/text.h"
#include "core/time_text.h"

namespace dwellmark::core {

namespace {

// `text` (UTF-8) for a terminal, escaped as the journal escapes keys: a backslash, tab, CR or
// LF as \\, \t, \r, \n, another control character as \xHH; the C1 controls, which some
// terminals obey as escape sequences, as \u0080 to \u009F. A title can then neither set the
// terminal's title or colours nor start a line of its own in the table.
std::string terminalText(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80) {
            const auto unit = static_cast<unsigned char>(text[i + 1]);
            out += "\\u00";
            out.push_back(kHex[unit >> 4]);
            out.push_back(kHex[unit & 0xF]);
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string machineList(const DayReport& report)
{
    if (report.machines.empty()) return "none";
    std::string text;
    for (const std::string& name : report.machines)
        text += (text.empty() ? "" : ", ") + terminalText(name);
    return text;
}

std::string periodLine(const DayReport& report)
{
    std::string text = DateText(report.period.from);
    if (report.period.to != report.period.from) text += " to " + DateText(report.period.to);
    if (!report.periodText.empty() && report.periodText != text)
        text += " (" + terminalText(report.periodText) + ")";
    return text;
}

}  // namespace

std::optional<ReportFormat> ParseReportFormat(std::string_view name)
{
    if (name == "text") return ReportFormat::Text;
    if (name == "csv") return ReportFormat::Csv;
    if (name == "json") return ReportFormat::Json;
    if (name == "html") return ReportFormat::Html;
    return std::nullopt;
}

std::string WriteReport(const DayReport& report, ReportFormat format)
{
    switch (format) {
        case ReportFormat::Csv:
            return report.categories ? ReportCategoryCsv(report) : ReportCsv(report);
        case ReportFormat::Json:
            return ReportJson(report);
        case ReportFormat::Html:
            return ReportHtml(report);
        case ReportFormat::Text:
            break;
    }
    return ReportText(report);
}

std::string DurationText(std::int64_t seconds)
{
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    if (seconds >= -kMost && seconds <= kMost)
        return toUtf8(TotalSecToHMS(static_cast<std::int32_t>(seconds)));
    // Beyond 68 years only hours grow; the rest is formatted as always.
    const std::int64_t hours = seconds / 3600;
    const std::string rest = toUtf8(TotalSecToHMS(static_cast<std::int32_t>(seconds % 3600)));
    return std::to_string(hours) + rest.substr(rest.find(':'));
}

std::string ShareText(std::int64_t part, std::int64_t whole)
{
    const double share =
        whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
    return DecimalText(share, 1) + "%";
}

std::string DecimalText(double value, int decimals)
{
    // Not printf: the program's locale (which Qt sets from the environment at start) would
    // give "12,5" in German or French.
    char text[400];
    const std::to_chars_result made =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (made.ec != std::errc()) return "0";
    return std::string(text, made.ptr);
}

std::string ReportText(const DayReport& report)
{
    const ReportDay total = PeriodTotals(report);
    const std::int64_t whole = total.samples * kReportSecondsPerSample;
    std::string out = "Dwellmark report for " + periodLine(report) + "\n";
    out += "Machines: " + machineList(report) + "\n";
    out += "Tracked " + DurationText(whole) + ", economized " +
           DurationText(total.economizedSamples * kReportSecondsPerSample) + ", wasted " +
           DurationText(total.wastedSamples * kReportSecondsPerSample);
    if (total.awaySamples)
        out += ", away " + DurationText(total.awaySamples * kReportSecondsPerSample);
    if (total.pausedSamples)
        out += ", paused " + DurationText(total.pausedSamples * kReportSecondsPerSample);
    if (total.privateSamples)
        out += ", private " + DurationText(total.privateSamples * kReportSecondsPerSample);
    out += "\n";
    const auto table = [&](const char* title, const std::vector<KeyTotal>& totals,
                           const std::vector<std::string>& texts) {
        out += "\n";
        out += title;
        out += "\n";
        if (totals.empty()) out += "  (none)\n";
        std::size_t width = 8;
        for (const KeyTotal& t : totals)
            width = std::max(width, DurationText(t.samples * kReportSecondsPerSample).size());
        for (const KeyTotal& t : totals) {
            const std::string duration = DurationText(t.samples * kReportSecondsPerSample);
            std::string share = ShareText(t.samples, total.samples);
            out += "  " + std::string(width - duration.size(), ' ') + duration + "  " +
                   std::string(share.size() < 6 ? 6 - share.size() : 0, ' ') + share + "  " +
                   terminalText(texts[t.key]) + "\n";
        }
    };
    AppendCategoryText(out, report, total.samples);
    table("Applications", ApplicationTotals(report), report.applications);
    table("Windows", WindowTotals(report), report.windows);
    return out;
}

std::string ReportCsv(const DayReport& report)
{
    std::string out =
        "date,machine,application,window,seconds,economized_seconds,wasted_seconds\r\n";
    out.reserve(report.rows.size() * 120);
    for (const ReportRow& row : report.rows) {
        out += DateText(report.days[static_cast<std::size_t>(row.day)].date);
        out.push_back(',');
        AppendCsvField(out, report.machines[row.machine]);
        out.push_back(',');
        AppendCsvField(out, report.applications[row.application]);
        out.push_back(',');
        AppendCsvField(out, report.windows[row.window]);
        out.push_back(',');
        out += std::to_string(row.samples * kReportSecondsPerSample);
        out.push_back(',');
        out += std::to_string(row.economizedSamples * kReportSecondsPerSample);
        out.push_back(',');
        out += std::to_string(row.wastedSamples * kReportSecondsPerSample);
        out += "\r\n";
    }
    return out;
}

}  // namespace dwellmark::core
