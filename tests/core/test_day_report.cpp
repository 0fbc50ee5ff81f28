// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/days/chart_script.h"
#include "core/days/day_report.h"
#include "core/days/day_totals_cache.h"
#include "core/days/json_text.h"
#include "core/days/period.h"
#include "core/days/report_formats.h"
#include "core/journal/journal_writer.h"
#include "report_support.h"
#include "scratch_folder.h"

using namespace dwellmark::core;
namespace fs = std::filesystem;

namespace {

// Two machines, two days of December 2026, with every kind of line.
class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path alpha = root() / "alpha", beta = root() / "beta";
        appendFile(JournalDayFile(alpha, {2026, 12, 14}),
                   "09:00:00+01:00\t100\t+\tEditor | code\tcode /usr/bin/code\n"
                   "09:05:00+01:00\t20\t-\tNews, \"daily\" | browser\tbrowser /usr/bin/browser\n"
                   "09:06:00+01:00\t40\taway\n"
                   "09:08:00+01:00\t10\t+-\tEditor | code\tcode /usr/bin/code\n"
                   "09:08:30+01:00\t5\t.\t</script><b>x</b> | browser\tbrowser /usr/bin/browser\n"
                   "not a journal line\n"
                   "09:09:00+01:00\t30\t+\tEditor | co");  // torn
        appendFile(JournalDayFile(alpha, {2026, 12, 15}),
                   "10:00:00+01:00\t7\tpaused\n"
                   "10:00:21+01:00\t200\t.\tEditor | code\tcode /usr/bin/code\n");
        appendFile(JournalDayFile(beta, {2026, 12, 15}),
                   "11:00:00+01:00\t50\t-\tNews, \"daily\" | browser\tbrowser /usr/bin/browser\n");
        // Outside the period asked for below.
        appendFile(JournalDayFile(beta, {2026, 12, 20}),
                   "11:00:00+01:00\t999\t.\tLater | x\tx /x\n");
    }
    fs::path root() const { return scratch_.file("journal"); }
    DayReport build(const std::string& machine = "",
                    Period period = {{2026, 12, 13}, {2026, 12, 15}})
    {
        DayReportRequest request;
        request.journalFolder = root();
        request.machine = machine;
        request.period = period;
        request.periodText = "test";
        return BuildDayReport(request);
    }

    ScratchFolder scratch_;
};

}  // namespace

TEST(Period, Parse)
{
    const CivilDate wednesday{2026, 12, 16};
    struct Case {
        const char* text;
        CivilDate today;
        int firstDay;
        CivilDate from, to;
    };
    const Case cases[] = {
        {"today", wednesday, 1, {2026, 12, 16}, {2026, 12, 16}},
        {"yesterday", wednesday, 1, {2026, 12, 15}, {2026, 12, 15}},
        {"yesterday", {2027, 1, 1}, 1, {2026, 12, 31}, {2026, 12, 31}},
        {"yesterday", {2024, 3, 1}, 1, {2024, 2, 29}, {2024, 2, 29}},
        {"week", wednesday, 1, {2026, 12, 14}, {2026, 12, 20}},
        {"week", wednesday, 7, {2026, 12, 13}, {2026, 12, 19}},
        {"week", wednesday, 6, {2026, 12, 12}, {2026, 12, 18}},
        {"week", {2026, 12, 14}, 1, {2026, 12, 14}, {2026, 12, 20}},
        {"week", {2026, 12, 13}, 1, {2026, 12, 7}, {2026, 12, 13}},
        {"last-week", wednesday, 1, {2026, 12, 7}, {2026, 12, 13}},
        {"last-week", {2027, 1, 2}, 1, {2026, 12, 21}, {2026, 12, 27}},
        {"month", wednesday, 1, {2026, 12, 1}, {2026, 12, 31}},
        {"month", {2028, 2, 10}, 1, {2028, 2, 1}, {2028, 2, 29}},
        {"last-month", {2027, 1, 15}, 1, {2026, 12, 1}, {2026, 12, 31}},
        {"last-month", {2026, 3, 31}, 1, {2026, 2, 1}, {2026, 2, 28}},
        {"2026-02-28", wednesday, 1, {2026, 2, 28}, {2026, 2, 28}},
        {"2026-12-01..2026-12-03", wednesday, 1, {2026, 12, 1}, {2026, 12, 3}},
        {"2026-12-03..2026-12-03", wednesday, 1, {2026, 12, 3}, {2026, 12, 3}},
        {"last-week..today", wednesday, 1, {2026, 12, 7}, {2026, 12, 16}},
        {"2026-01-01..month", wednesday, 1, {2026, 1, 1}, {2026, 12, 31}},
    };
    for (const Case& c : cases) {
        const PeriodParse parse = ParsePeriod(c.text, c.today, c.firstDay);
        ASSERT_TRUE(parse.ok) << c.text << ": " << parse.error;
        EXPECT_EQ(parse.period, (Period{c.from, c.to})) << c.text << " first day " << c.firstDay;
    }
    for (const char* bad : {"", "Today", "next-week", "2026-2-28", "2026-02-30", "0000-01-01",
                            "2026-12-03..2026-12-01", "..", "2026-12-01..", "..today",
                            "2026-12-01..2026-12-02..2026-12-03", "1900-01-01..2026-01-01",
                            "2026-12-01 ", "week..yesterday..today"}) {
        const PeriodParse parse = ParsePeriod(bad, wednesday, 1);
        EXPECT_FALSE(parse.ok) << bad;
        EXPECT_FALSE(parse.error.empty()) << bad;
        EXPECT_EQ(parse.error.find('\n'), std::string::npos) << bad;
    }
}

// Seconds are 3 per sample; economized and wasted follow the sign ("+-" counts in both); away
// and paused time is charged to no window; a torn last line and a line of another shape are
// left out, the rest is read.
TEST_F(ReportFixture, Totals)
{
    const DayReport report = build();
    EXPECT_EQ(report.machines, (std::vector<std::string>{"alpha", "beta"}));
    ASSERT_EQ(report.days.size(), 3u);
    EXPECT_EQ(report.days[0].samples, 0);
    const ReportDay& d14 = report.days[1];
    EXPECT_EQ(d14.samples, 135);
    EXPECT_EQ(d14.economizedSamples, 110);
    EXPECT_EQ(d14.wastedSamples, 30);
    EXPECT_EQ(d14.awaySamples, 40);
    const ReportDay& d15 = report.days[2];
    EXPECT_EQ(d15.samples, 250);
    EXPECT_EQ(d15.wastedSamples, 50);
    EXPECT_EQ(d15.pausedSamples, 7);
    EXPECT_EQ(report.skippedLines, 1);

    const ReportDay total = PeriodTotals(report);
    EXPECT_EQ(total.samples, 385);
    const std::vector<KeyTotal> apps = ApplicationTotals(report);
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(report.applications[apps[0].key], "code /usr/bin/code");
    EXPECT_EQ(apps[0].samples, 310);
    EXPECT_EQ(apps[1].samples, 75);
    const std::vector<KeyTotal> windows = WindowTotals(report);
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(report.windows[windows[0].key], "Editor | code");
    EXPECT_EQ(windows[0].samples, 310);
    EXPECT_EQ(windows[1].samples, 70);

    // One machine alone.
    const DayReport beta = build("beta");
    EXPECT_EQ(beta.machines, (std::vector<std::string>{"beta"}));
    EXPECT_EQ(PeriodTotals(beta).samples, 50);
    // A period without any file: zero totals, every day listed.
    const DayReport empty = build("", {{2025, 1, 1}, {2025, 1, 7}});
    EXPECT_EQ(empty.days.size(), 7u);
    EXPECT_EQ(PeriodTotals(empty).samples, 0);
    EXPECT_TRUE(empty.rows.empty());
}

TEST_F(ReportFixture, UnknownMachineOrFolderIsAnError)
{
    EXPECT_THROW(build("gamma"), ReportError);
    DayReportRequest request;
    request.journalFolder = scratch_.file("no-such-folder");
    request.period = {{2026, 12, 1}, {2026, 12, 1}};
    EXPECT_THROW(BuildDayReport(request), ReportError);
    try {
        build("gamma");
    } catch (const ReportError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("gamma"), std::string::npos);
        EXPECT_NE(text.find("alpha, beta"), std::string::npos);
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
}

TEST_F(ReportFixture, CsvShape)
{
    const std::string csv = ReportCsv(build());
    const std::string expected =
        "date,machine,application,window,seconds,economized_seconds,wasted_seconds\r\n"
        "2026-12-14,alpha,code /usr/bin/code,Editor | code,330,330,30\r\n"
        "2026-12-14,alpha,browser /usr/bin/browser,\"News, \"\"daily\"\" | browser\",60,0,60\r\n"
        "2026-12-14,alpha,browser /usr/bin/browser,</script><b>x</b> | browser,15,0,0\r\n"
        "2026-12-15,alpha,code /usr/bin/code,Editor | code,600,0,0\r\n"
        "2026-12-15,beta,browser /usr/bin/browser,\"News, \"\"daily\"\" | browser\",150,0,150\r\n";
    EXPECT_EQ(csv, expected);
}

TEST_F(ReportFixture, TextShape)
{
    const std::string text = ReportText(build());
    EXPECT_NE(text.find("Tracked 00:19:15, economized 00:05:30, wasted 00:04:00, away 00:02:00, "
                        "paused 00:00:21\n"),
              std::string::npos)
        << text;
    const std::size_t apps = text.find("\nApplications\n"), windows = text.find("\nWindows\n");
    ASSERT_NE(apps, std::string::npos);
    ASSERT_NE(windows, std::string::npos);
    EXPECT_LT(apps, windows);
    const std::size_t code = text.find("  00:15:30   80.5%  code /usr/bin/code\n");
    const std::size_t browser = text.find("  00:03:45   19.5%  browser /usr/bin/browser\n");
    EXPECT_NE(code, std::string::npos) << text;
    EXPECT_LT(code, browser);
    EXPECT_LT(browser, windows);
    EXPECT_NE(text.find("  00:00:15    1.3%  </script><b>x</b> | browser\n", windows),
              std::string::npos);
}

TEST_F(ReportFixture, JsonShape)
{
    const std::string json = ReportJson(build());
    EXPECT_NE(
        json.find("\"period\":{\"from\":\"2026-12-13\",\"to\":\"2026-12-15\",\"text\":\"test\"}"),
        std::string::npos);
    EXPECT_NE(json.find("\"machines\":[\"alpha\",\"beta\"]"), std::string::npos);
    EXPECT_NE(json.find("\"totals\":{\"seconds\":1155,\"economized_seconds\":330,"
                        "\"wasted_seconds\":240,\"away_seconds\":120,\"paused_seconds\":21}"),
              std::string::npos)
        << json;
    EXPECT_EQ(occurrences(json, "{\"date\":"), 3u + 5u);
    EXPECT_NE(json.find("\"window\":\"News, \\\"daily\\\" | browser\""), std::string::npos);
    EXPECT_NE(json.find("{\"date\":\"2026-12-13\",\"seconds\":0,"), std::string::npos);
    // Balanced, as a cheap stand-in for a parser: no brace or bracket inside the keys here.
    EXPECT_EQ(occurrences(json, "{"), occurrences(json, "}"));
    EXPECT_EQ(occurrences(json, "["), occurrences(json, "]"));
}

// One file that needs nothing from the network, with the chart library inlined, and no title
// able to end a script or add markup.
TEST_F(ReportFixture, HtmlShape)
{
    const std::string html = ReportHtml(build());
    EXPECT_NE(html.find(std::string(ChartScript())), std::string::npos);
    EXPECT_GT(ChartScript().size(), 100'000u);
    EXPECT_NE(ChartScript().find("Chart.js"), std::string_view::npos);
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_EQ(html.find("href="), std::string::npos);
    EXPECT_NE(html.find("Content-Security-Policy"), std::string::npos);
    for (const char* id : {"id=\"timeline\"", "id=\"per-day\"", "id=\"points\"", "id=\"days\"",
                           "id=\"applications\"", "id=\"windows\""}) {
        EXPECT_NE(html.find(id), std::string::npos) << id;
    }
    EXPECT_NE(html.find("data-seconds=\"1155\""), std::string::npos);
    EXPECT_EQ(html.find("<b>x</b>"), std::string::npos);
    EXPECT_NE(html.find("&lt;/script&gt;&lt;b&gt;x&lt;/b&gt; | browser"), std::string::npos);
    // Keys in the charts' data (application names) cannot end the script they stand in.
    std::string data;
    AppendJsonString(data, "</script>\xE2\x80\xA8\"", true);
    EXPECT_EQ(data, "\"\\u003c/script\\u003e\\u2028\\\"\"");
    // The page's own scripts: the data, the library, the charts.
    EXPECT_EQ(occurrences(html, "</script>"), 3u);
}

namespace {

// Three machines' 40 days, from 2026-01-01. Keys come in two escaped forms from different
// machines and days, so that different readers meet them first. Returns the samples of the
// window "Editor | code".
constexpr CivilDate kFirstOfForty{2026, 1, 1};
constexpr int kFortyDays = 40;
const std::string kReplacedRaw = "\xEF\xBF\xBD | raw";  // bytes that are no UTF-8, as read

std::int64_t writeThreeMachines(const fs::path& root)
{
    const std::string machines[] = {"alpha", "beta", "gamma"};
    std::int64_t editorSamples = 0;
    for (int m = 0; m < 3; ++m) {
        for (int d = 0; d < kFortyDays; ++d) {
            const int samples = 1 + (m * kFortyDays + d) % 7;
            editorSamples += samples;
            std::string bytes = "09:00:00+01:00\t" + std::to_string(samples) + "\t+\tEditor " +
                                (m == 1 ? "\\x7C" : "|") + " code\tcode /usr/bin/code\n";
            bytes += std::string("09:01:00+01:00\t2\t-\t") + (d % 2 ? "\xFF" : "\\uFFFD") +
                     " | raw\traw /usr/bin/raw\n";
            bytes += "09:02:00+01:00\t3\t.\tDoc " + std::to_string(d % 5) +
                     " | writer\twriter /usr/bin/writer\n";
            bytes += "09:03:00+01:00\t1\t.\tTab " + std::to_string(d * 3 + m) +
                     " | browser\tbrowser /usr/bin/browser\n";
            bytes += "09:04:00+01:00\t4\taway\n";
            if (d % 9 == 0) bytes += "not a journal line\n";
            bytes += "09:05:00+01:00\t5\t.\tTorn";
            appendFile(
                JournalDayFile(root / machines[m], DateOfDayNumber(DayNumber(kFirstOfForty) + d)),
                bytes);
        }
    }
    return editorSamples;
}

Period fortyDays()
{
    return {kFirstOfForty, DateOfDayNumber(DayNumber(kFirstOfForty) + kFortyDays - 1)};
}

}  // namespace

// The day files read by one thread and by several give one report: each key is one key
// whichever reader met it first, and the known totals hold whatever the number of readers.
TEST(DayReportReaders, SeveralReadersAddUpAsOne)
{
    ScratchFolder scratch;
    const fs::path root = scratch.file("journal");
    const std::int64_t editorSamples = writeThreeMachines(root);
    DayReportRequest request;
    request.journalFolder = root;
    request.period = fortyDays();
    request.timelineDays = 3;
    const auto windowSamples = [](const DayReport& report, const std::string& name) {
        std::int64_t samples = -1;
        for (const KeyTotal& total : WindowTotals(report)) {
            if (report.windows[total.key] == name) samples = total.samples;
        }
        return samples;
    };
    const auto check = [&](const DayReport& report, unsigned readers) {
        SCOPED_TRACE(readers);
        EXPECT_EQ(report.windows.size(), 1u + 1u + 5u + 3u * kFortyDays);
        EXPECT_EQ(report.applications.size(), 4u);
        EXPECT_EQ(windowSamples(report, "Editor | code"), editorSamples);
        EXPECT_EQ(windowSamples(report, kReplacedRaw), 2 * 3 * kFortyDays);
        EXPECT_EQ(windowSamples(report, "Doc 0 | writer"), 3 * 3 * (kFortyDays / 5));
        EXPECT_EQ(PeriodTotals(report).awaySamples, 4 * 3 * kFortyDays);
        EXPECT_EQ(PeriodTotals(report).wastedSamples, 2 * 3 * kFortyDays);
        EXPECT_EQ(report.skippedLines, 3 * 5);
        // One row a day, machine and window.
        EXPECT_EQ(report.rows.size(), 4u * 3u * kFortyDays);
        ASSERT_FALSE(report.timeline.empty());
        EXPECT_EQ(report.timeline.front().day, kFortyDays - 3);
    };
    request.readers = 1;
    const DayReport serial = BuildDayReport(request);
    check(serial, 1);
    for (const unsigned readers : {2u, 3u, 7u}) {
        request.readers = readers;
        const DayReport parallel = BuildDayReport(request);
        check(parallel, readers);
        EXPECT_EQ(parallel.windows, serial.windows) << readers;
        EXPECT_EQ(ReportCsv(parallel), ReportCsv(serial)) << readers;
        EXPECT_EQ(ReportJson(parallel), ReportJson(serial)) << readers;
        // The page holds the chart library: a difference is told in one line.
        EXPECT_TRUE(ReportHtml(parallel) == ReportHtml(serial)) << readers;
    }
}

// The Days page's per-day totals read every machine's changed files together: each file's
// numbers land on its own day, as the report counts them, and a file that grew is read again
// alone.
TEST(DayTotalsCache, KeepsEachFilesNumbersOnItsDay)
{
    ScratchFolder scratch;
    const fs::path root = scratch.file("journal");
    writeThreeMachines(root);
    DayTotalsCache cache(root);
    const auto same = [&](const std::string& machine) {
        DayReportRequest request;
        request.journalFolder = root;
        request.machine = machine;
        request.period = fortyDays();
        const DayReport report = BuildDayReport(request);
        const DaysSummary summary = cache.summarize(fortyDays(), machine, 3);
        ASSERT_EQ(summary.days.size(), report.days.size());
        for (std::size_t i = 0; i < report.days.size(); ++i) {
            SCOPED_TRACE(DateText(report.days[i].date) + " " + machine);
            EXPECT_EQ(summary.days[i].samples, report.days[i].samples);
            EXPECT_EQ(summary.days[i].economizedSamples, report.days[i].economizedSamples);
            EXPECT_EQ(summary.days[i].awaySamples, report.days[i].awaySamples);
        }
        const std::vector<KeyTotal> windows = WindowTotals(report);
        ASSERT_EQ(summary.windows.size(), windows.size());
        for (std::size_t i = 0; i < windows.size(); ++i) {
            EXPECT_EQ(summary.windows[i].name, report.windows[windows[i].key]);
            EXPECT_EQ(summary.windows[i].samples, windows[i].samples);
        }
    };
    same("");
    EXPECT_EQ(cache.dayFilesRead(), 3 * kFortyDays);
    same("beta");
    EXPECT_EQ(cache.dayFilesRead(), 3 * kFortyDays);
    // The torn last line is completed; the day holds 5 more samples.
    appendFile(JournalDayFile(root / "beta", {2026, 1, 20}), " | x\tx /x\n");
    same("");
    EXPECT_EQ(cache.dayFilesRead(), 3 * kFortyDays + 1);
    EXPECT_EQ(cache.summarize({{2026, 1, 20}, {2026, 1, 20}}, "beta", 3).days.at(0).samples,
              1 + (kFortyDays + 19) % 7 + 2 + 3 + 1 + 5);
}
