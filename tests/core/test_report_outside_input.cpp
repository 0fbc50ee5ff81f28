// SPDX-License-Identifier: GPL-3.0-or-later
// What the reports make of what others wrote or set: numbers that read the same in every
// locale, titles that cannot steer a terminal, and one colour per application in every chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/days/application_colours.h"
#include "core/days/day_report.h"
#include "core/days/report_formats.h"
#include "core/journal/journal_writer.h"
#include "report_support.h"
#include "scratch_folder.h"

using namespace dwellmark::core;
namespace fs = std::filesystem;

namespace {

// Shares and hours with fractions in every chart: 100, 41 and 7 samples, spans that start
// off the hour.
class ReportOfTwoMachines : public ::testing::Test {
protected:
    void SetUp() override
    {
        appendFile(JournalDayFile(root() / "desk", {2026, 12, 14}),
                   "09:00:03+01:00\t100\t+\tReport - Writer | writer\twriter /usr/bin/writer\n"
                   "09:05:07+01:00\t41\t-\tNews - Browser | browser\tbrowser /usr/bin/browser\n"
                   "09:07:11+01:00\t7\taway\n");
        appendFile(JournalDayFile(root() / "laptop", {2026, 12, 15}),
                   "14:10:00+01:00\t23\t.\tDocs - Browser | browser\tbrowser /usr/bin/browser\n"
                   "14:11:09+01:00\t5\t+-\tMy Tool | my tool.exe\tmy tool.exe "
                   "C:\\\\Program Files\\\\My Tool\\\\my tool.exe\n");
    }
    fs::path root() const { return scratch_.file("journal"); }
    DayReport build(Period period = {{2026, 12, 14}, {2026, 12, 15}})
    {
        DayReportRequest request;
        request.journalFolder = root();
        request.period = period;
        request.periodText = "2026-12-14..2026-12-15";
        return BuildDayReport(request);
    }

    ScratchFolder scratch_;
};

// The array after `"name":` in the page's chart data, as its raw elements (strings keep their
// quotes); nested arrays are one element each.
std::vector<std::string> dataArray(const std::string& html, const std::string& name)
{
    const std::size_t at = html.find("\"" + name + "\":[");
    if (at == std::string::npos) return {};
    std::vector<std::string> items;
    std::string item;
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = at + name.size() + 4; i < html.size(); ++i) {
        const char c = html[i];
        if (quoted) {
            item.push_back(c);
            if (c == '\\') item.push_back(html[++i]);
            if (c == '"') quoted = false;
            continue;
        }
        if (c == '"') quoted = true;
        if (c == ']' && depth == 0) break;
        if (c == ',' && depth == 0) {
            items.push_back(item);
            item.clear();
            continue;
        }
        if (c == '[') ++depth;
        if (c == ']') --depth;
        item.push_back(c);
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

#ifndef _WIN32
// The program's locale for numbers while it lives: Qt sets the one of the environment when
// it starts (setlocale(LC_ALL, "")), which is how a report met the decimal comma. Windows'
// C runtime keeps the "C" locale unless a program asks, and Qt does not.
class NumericLocale {
public:
    explicit NumericLocale(const char* name)
        : before_(std::setlocale(LC_ALL, nullptr)), ok_(std::setlocale(LC_ALL, name) != nullptr)
    {
    }
    ~NumericLocale() { std::setlocale(LC_ALL, before_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string before_;
    bool ok_;
};
#endif

}  // namespace

#ifndef _WIN32
// Under German and French the page's chart data held "1,5700" where "1.5700" belongs: the
// JSON no longer parsed and every chart was blank.
TEST_F(ReportOfTwoMachines, EveryFormatWritesTheSameBytesInEveryLocale)
{
    const DayReport report = build();
    std::map<ReportFormat, std::string> plain;
    for (const ReportFormat format :
         {ReportFormat::Text, ReportFormat::Csv, ReportFormat::Json, ReportFormat::Html})
        plain[format] = WriteReport(report, format);
    // The fixture has fractions to show: hours in the charts, shares in the tables.
    EXPECT_NE(plain[ReportFormat::Html].find("\"spans\":[[0,9.0008,"), std::string::npos);
    EXPECT_NE(plain[ReportFormat::Text].find("59.2%"), std::string::npos);
    EXPECT_EQ(DecimalText(1.5, 1), "1.5");
    EXPECT_EQ(DecimalText(0.25, 4), "0.2500");

    for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
        const NumericLocale set(locale);
        ASSERT_TRUE(set.ok()) << locale
                              << " is not installed: scripts/install-deps test generates it";
        char decimal[8];
        std::snprintf(decimal, sizeof decimal, "%.1f", 0.5);
        ASSERT_STREQ(decimal, "0,5") << locale << " has no decimal comma";
        for (const auto& [format, bytes] : plain) {
            EXPECT_TRUE(WriteReport(report, format) == bytes)
                << locale << ", format " << static_cast<int>(format);
        }
        EXPECT_EQ(ShareText(1, 8), "12.5%") << locale;
        EXPECT_EQ(DecimalText(2.0 / 3.0, 4), "0.6667") << locale;
    }
}
#endif

// A title is outside input: escape sequences in it set the terminal's title or colours, and a
// line feed in it forged a line of the table. The text report escapes them as the journal
// does; the other formats have their own quoting.
TEST(ReportText, EscapesControlCharactersAsTheJournalDoes)
{
    struct Case {
        std::string key;
        std::string shown;
    };
    const Case cases[] = {
        {"\x1b]0;owned\x07 | term", "\\x1B]0;owned\\x07 | term"},
        {"\x1b[31mred\x1b[0m | term", "\\x1B[31mred\\x1B[0m | term"},
        {"one\n  00:10:00  100.0%  forged | x", "one\\n  00:10:00  100.0%  forged | x"},
        {"back\rspace\ttab\\slash | x", "back\\rspace\\ttab\\\\slash | x"},
        {"del\x7f | x", "del\\x7F | x"},
        {"csi \xc2\x9b"
         "31m | x",
         "csi \\u009B31m | x"},
        {"Gr\xc3\xbc\xc3\x9f\x65 \xe2\x80\x94 caf\xc3\xa9 | x",
         "Gr\xc3\xbc\xc3\x9f\x65 \xe2\x80\x94 caf\xc3\xa9 | x"},
    };
    DayReport report;
    report.period = {{2026, 12, 14}, {2026, 12, 14}};
    report.periodText = "today\x1b[2J";
    report.machines = {"desk\x1b[5m"};
    report.applications = {"term\n/usr/bin/term"};
    report.days.push_back({{2026, 12, 14}, 0, 0, 0, 0, 0});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        report.windows.push_back(cases[i].key);
        report.rows.push_back({0, 0, 0, static_cast<std::uint32_t>(i), 10, 0, 0});
        report.days[0].samples += 10;
    }
    const std::string text = ReportText(report);
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        EXPECT_TRUE(u >= 0x20 || c == '\n') << "raw control character " << int{u};
        EXPECT_NE(u, 0x7F);
    }
    EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos);
    for (const Case& c : cases) {
        EXPECT_NE(text.find("  " + c.shown + "\n"), std::string::npos) << c.shown;
    }
    EXPECT_NE(text.find("term\\n/usr/bin/term\n"), std::string::npos);
    EXPECT_NE(text.find("Machines: desk\\x1B[5m\n"), std::string::npos);
    EXPECT_NE(text.find("(today\\x1B[2J)"), std::string::npos);
    // No line of its own for a key: three lines of totals, a blank line and a heading before
    // each table, and one line per application and window.
    std::size_t lines = 0;
    for (const char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 3 + 2 + 1 + 2 + std::size(cases));
}

TEST(ApplicationColours, FileNameOfAnApplicationKey)
{
    const std::pair<const char*, const char*> cases[] = {
        {"writer /usr/bin/writer", "writer"},
        {"my tool.exe C:\\Program Files\\My Tool\\my tool.exe", "my tool.exe"},
        {"a b /opt/a b", "a b"},
        {"writer ", "writer"},
        {"writer /usr/bin/other", "writer"},
        {"<b>BOLD</b> /x/<b>BOLD</b>", "<b>BOLD</b>"},
        {"single", "single"},
        {" /leading", " /leading"},
        {"", ""},
    };
    for (const auto& [key, name] : cases) EXPECT_EQ(ApplicationFileName(key), name) << key;
}

// An application keeps its colour from one report to the next, whatever else the period
// holds, and the applications with most time never share one.
TEST(ApplicationColours, StableByKeyAndApartAmongTheTop)
{
    const std::size_t colours = ApplicationPalette().size();
    std::vector<std::string> keys;
    for (int i = 0; i < 40; ++i) keys.push_back("app" + std::to_string(i) + " /usr/bin/app");
    // Alone, each takes the colour of its key.
    std::vector<std::size_t> home;
    for (const std::string& key : keys) home.push_back(ApplicationColourSlots({{key, 1}})[0]);
    EXPECT_GT(std::set<std::size_t>(home.begin(), home.end()).size(), colours / 2);

    std::vector<std::pair<std::string_view, std::int64_t>> period;
    for (std::size_t i = 0; i < keys.size(); ++i)
        period.emplace_back(keys[i], static_cast<std::int64_t>(1000 - i));
    const std::vector<std::size_t> slots = ApplicationColourSlots(period);
    ASSERT_EQ(slots.size(), keys.size());
    std::set<std::size_t> top;
    for (std::size_t i = 0; i < colours; ++i) top.insert(slots[i]);
    EXPECT_EQ(top.size(), colours);
    // The most time, its own colour; past the top, every one its own colour again.
    EXPECT_EQ(slots[0], home[0]);
    for (std::size_t i = colours; i < keys.size(); ++i) EXPECT_EQ(slots[i], home[i]) << i;
    // The order given does not matter, only the time and the key.
    auto reversed = period;
    std::reverse(reversed.begin(), reversed.end());
    std::vector<std::size_t> again = ApplicationColourSlots(reversed);
    std::reverse(again.begin(), again.end());
    EXPECT_EQ(again, slots);

    // Every colour stands out 3:1 from a white page and from a dark one.
    const auto luminance = [](ChartColour c) {
        const auto linear = [](int v) {
            const double x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
    };
    std::vector<ChartColour> all(ApplicationPalette().begin(), ApplicationPalette().end());
    all.push_back(kOtherApplicationsColour);
    for (const ChartColour c : all) {
        const double l = luminance(c);
        EXPECT_GE(1.05 / (l + 0.05), 3.0) << ColourHex(c);
        EXPECT_GE((l + 0.05) / (luminance({0x1e, 0x1e, 0x1e}) + 0.05), 3.0) << ColourHex(c);
    }
    EXPECT_EQ(ColourHex({0x2f, 0x81, 0xd3}), "#2f81d3");
}

// In the page, an application was blue in the timeline and orange in the per-day bars: now
// each has one colour in both, the one the Days page takes from the same function, and the
// legends name the program, with the whole key for the tooltip.
TEST_F(ReportOfTwoMachines, HtmlChartsGiveEachApplicationOneColourAndItsFileName)
{
    const std::string html = ReportHtml(build());
    const std::vector<std::string> stackApps = dataArray(html, "stackApps");
    const std::vector<std::string> stackKeys = dataArray(html, "stackKeys");
    const std::vector<std::string> stackColours = dataArray(html, "stackColours");
    const std::vector<std::string> timelineApps = dataArray(html, "timelineApps");
    const std::vector<std::string> timelineKeys = dataArray(html, "timelineKeys");
    const std::vector<std::string> timelineColours = dataArray(html, "timelineColours");
    const std::vector<std::string> keys = {"writer /usr/bin/writer", "browser /usr/bin/browser",
                                           "my tool.exe C:\\\\Program Files\\\\My Tool\\\\my "
                                           "tool.exe"};
    const std::vector<std::string> names = {"writer", "browser", "my tool.exe"};
    ASSERT_EQ(stackKeys.size(), 3u);
    ASSERT_EQ(stackColours.size(), 3u);
    ASSERT_EQ(timelineKeys.size(), 3u);
    ASSERT_EQ(timelineColours.size(), 3u);

    const std::vector<std::size_t> slots =
        ApplicationColourSlots({{"writer /usr/bin/writer", 100},
                                {"browser /usr/bin/browser", 64},
                                {"my tool.exe C:\\Program Files\\My Tool\\my tool.exe", 5}});
    std::set<std::string> distinct;
    for (std::size_t a = 0; a < keys.size(); ++a) {
        const std::string colour = quoted(ColourHex(ApplicationPalette()[slots[a]]));
        distinct.insert(colour);
        for (const auto& [k, n, c] : {std::tuple{&stackKeys, &stackApps, &stackColours},
                                      std::tuple{&timelineKeys, &timelineApps, &timelineColours}}) {
            const auto at = std::find(k->begin(), k->end(), quoted(keys[a]));
            ASSERT_NE(at, k->end()) << keys[a];
            const auto i = static_cast<std::size_t>(at - k->begin());
            EXPECT_EQ((*n)[i], quoted(names[a]));
            EXPECT_EQ((*c)[i], colour) << keys[a];
        }
    }
    EXPECT_EQ(distinct.size(), 3u);

    // One day of the period: the same colour.
    const std::string writerOnly = ReportHtml(build({{2026, 12, 14}, {2026, 12, 14}}));
    const std::vector<std::string> k = dataArray(writerOnly, "stackKeys");
    const std::vector<std::string> c = dataArray(writerOnly, "stackColours");
    const auto at = std::find(k.begin(), k.end(), quoted(keys[0]));
    ASSERT_NE(at, k.end());
    EXPECT_EQ(c[static_cast<std::size_t>(at - k.begin())],
              quoted(ColourHex(ApplicationPalette()[slots[0]])));
}
