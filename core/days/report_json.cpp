// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/days/json_text.h"
#include "core/days/report_categories.h"
#include "core/days/report_formats.h"

namespace dwellmark::core {

void AppendJsonString(std::string& out, std::string_view text, bool insideHtml)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20 || (insideHtml && (c == '<' || c == '>' || c == '&'))) {
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        } else if (insideHtml && c == 0xE2 && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
            // U+2028 and U+2029 end a line in older script engines.
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
}

std::string ReportJson(const DayReport& report)
{
    const auto seconds = [](std::int64_t samples) {
        return std::to_string(samples * kReportSecondsPerSample);
    };
    const auto totals = [&](std::string& out, const ReportDay& day) {
        out += "\"seconds\":" + seconds(day.samples);
        out += ",\"economized_seconds\":" + seconds(day.economizedSamples);
        out += ",\"wasted_seconds\":" + seconds(day.wastedSamples);
        out += ",\"away_seconds\":" + seconds(day.awaySamples);
        out += ",\"paused_seconds\":" + seconds(day.pausedSamples);
        // Only where privacy rules counted any, so that reports without them stay as they were.
        if (day.privateSamples) out += ",\"private_seconds\":" + seconds(day.privateSamples);
    };
    std::string out = "{\n\"period\":{\"from\":\"" + DateText(report.period.from) + "\",\"to\":\"" +
                      DateText(report.period.to) + "\",\"text\":";
    AppendJsonString(out, report.periodText, false);
    out += "},\n\"machines\":[";
    for (std::size_t i = 0; i < report.machines.size(); ++i) {
        if (i) out.push_back(',');
        AppendJsonString(out, report.machines[i], false);
    }
    out += "],\n\"totals\":{";
    totals(out, PeriodTotals(report));
    out += "},\n\"skipped_lines\":" + std::to_string(report.skippedLines);
    out += ",\n\"skipped_files\":[";
    for (std::size_t i = 0; i < report.skippedFiles.size(); ++i) {
        if (i) out.push_back(',');
        out += "{\"file\":";
        AppendJsonString(out, report.skippedFiles[i].file, false);
        out += ",\"reason\":";
        AppendJsonString(out, report.skippedFiles[i].reason, false);
        out.push_back('}');
    }
    out += "]";
    AppendCategoryJson(out, report);
    out += ",\n\"days\":[";
    for (std::size_t i = 0; i < report.days.size(); ++i) {
        out += i ? ",\n" : "\n";
        out += "{\"date\":\"" + DateText(report.days[i].date) + "\",";
        totals(out, report.days[i]);
        out.push_back('}');
    }
    out += "],\n\"rows\":[";
    for (std::size_t i = 0; i < report.rows.size(); ++i) {
        const ReportRow& row = report.rows[i];
        out += i ? ",\n" : "\n";
        out += "{\"date\":\"" + DateText(report.days[static_cast<std::size_t>(row.day)].date) +
               "\",\"machine\":";
        AppendJsonString(out, report.machines[row.machine], false);
        out += ",\"application\":";
        AppendJsonString(out, report.applications[row.application], false);
        out += ",\"window\":";
        AppendJsonString(out, report.windows[row.window], false);
        AppendCategoryJsonRow(out, report, i);
        out += ",\"seconds\":" + seconds(row.samples);
        out += ",\"economized_seconds\":" + seconds(row.economizedSamples);
        out += ",\"wasted_seconds\":" + seconds(row.wastedSamples) + "}";
    }
    out += "]\n}\n";
    return out;
}

}  // namespace dwellmark::core
