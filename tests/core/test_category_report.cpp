// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/categories/category_file.h"
#include "core/categories/category_report.h"
#include "core/days/day_report.h"
#include "core/days/report_categories.h"
#include "core/days/report_formats.h"
#include "core/journal/journal_writer.h"
#include "report_support.h"
#include "scratch_folder.h"

using namespace dwellmark::core;
namespace fs = std::filesystem;

namespace {

Category category(std::u16string path, ConditionField field, RuleKind kind, std::u16string pattern)
{
    return {std::move(path), {{field, kind, std::move(pattern)}}};
}

// Mail, code and video on two machines; the documents in the browser fit no category.
class CategoryReportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path alpha = root() / "alpha", beta = root() / "beta";
        appendFile(JournalDayFile(alpha, {2026, 12, 14}),
                   "09:00:00+01:00\t100\t+\tInbox | thunderbird\tthunderbird /usr/bin/thunderbird\n"
                   "09:05:00+01:00\t200\t.\tmain.cpp | code\tcode /usr/bin/code\n"
                   "09:15:00+01:00\t50\t-\tCats - YouTube | firefox\tfirefox /usr/bin/firefox\n"
                   "09:17:30+01:00\t30\t.\tDocs | firefox\tfirefox /usr/bin/firefox\n"
                   "09:19:00+01:00\t10\taway\n");
        appendFile(JournalDayFile(alpha, {2026, 12, 15}),
                   "10:00:00+01:00\t60\t.\tmain.cpp | code\tcode /usr/bin/code\n");
        appendFile(JournalDayFile(beta, {2026, 12, 15}),
                   "11:00:00+01:00\t40\t-\tCats - YouTube | firefox\tfirefox /usr/bin/firefox\n"
                   "11:02:00+01:00\t20\t+\tDrafts | thunderbird\tthunderbird /t/thunderbird\n");
    }
    fs::path root() const { return ScratchFolder::native(scratch_.file("journal")); }
    static std::vector<Category> categories()
    {
        return {
            category(u"Work/Mail", ConditionField::Program, RuleKind::Plain, u"thunderbird"),
            category(u"Work/Code", ConditionField::Program, RuleKind::Plain, u"code"),
            category(u"Break/Video", ConditionField::Title, RuleKind::Regex, u"YouTube$"),
        };
    }
    // The report as --report ... --by category makes it: the categories from the journal
    // folder's file.
    DayReport build(Period period = {{2026, 12, 13}, {2026, 12, 15}})
    {
        DayReportRequest request;
        request.journalFolder = root();
        request.period = period;
        request.periodText = "test";
        DayReport report = BuildDayReport(request);
        const CategoryFileState state = LoadCategoryFile(root());
        EXPECT_TRUE(state.refusal.empty()) << state.refusal;
        report.categories = std::make_shared<const CategoryBreakdown>(
            CategorizeReport(report, state.set.categories));
        return report;
    }
    void useCategories(const std::vector<Category>& categories)
    {
        CategorySet set;
        set.categories = categories;
        SaveCategoryFile(root(), set);
    }

    ScratchFolder scratch_;
};

struct NodeShape {
    std::string path;
    int depth;
    std::int64_t samples, own, economized, wasted;
};

std::vector<NodeShape> shape(const CategoryBreakdown& breakdown)
{
    std::vector<NodeShape> nodes;
    for (const CategoryNode& n : breakdown.nodes) {
        nodes.push_back(
            {n.path, n.depth, n.samples, n.ownSamples, n.economizedSamples, n.wastedSamples});
    }
    return nodes;
}

bool operator==(const NodeShape& a, const NodeShape& b)
{
    return a.path == b.path && a.depth == b.depth && a.samples == b.samples && a.own == b.own &&
           a.economized == b.economized && a.wasted == b.wasted;
}

void PrintTo(const NodeShape& n, std::ostream* out)
{
    *out << n.path << " depth " << n.depth << " " << n.samples << "/" << n.own << " +"
         << n.economized << " -" << n.wasted;
}

}  // namespace

// Parents gather what their children took (also a parent no one listed), brothers most
// first, "Uncategorised" last; each row knows its category, each top category its days.
TEST_F(CategoryReportFixture, TreeOfTotals)
{
    useCategories(categories());
    const DayReport report = build();
    const CategoryBreakdown& breakdown = *report.categories;
    const std::vector<NodeShape> expected = {
        {"Work", 0, 380, 0, 120, 0},        {"Work/Code", 1, 260, 260, 0, 0},
        {"Work/Mail", 1, 120, 120, 120, 0}, {"Break", 0, 90, 0, 0, 90},
        {"Break/Video", 1, 90, 90, 0, 90},  {"Uncategorised", 0, 30, 30, 0, 0},
    };
    EXPECT_EQ(shape(breakdown), expected);
    EXPECT_EQ(breakdown.nodes[1].name, "Code");
    EXPECT_EQ(breakdown.nodes[1].parent, 0);
    EXPECT_TRUE(breakdown.nodes[5].uncategorised);
    EXPECT_EQ(breakdown.roots, (std::vector<std::uint32_t>{0, 3, 5}));
    EXPECT_EQ(breakdown.rootSamplesByDay,
              (std::vector<std::vector<std::int64_t>>{{0, 300, 80}, {0, 50, 40}, {0, 30, 0}}));
    ASSERT_EQ(breakdown.rowNode.size(), report.rows.size());
    for (std::size_t r = 0; r < report.rows.size(); ++r) {
        const std::string& window = report.windows[report.rows[r].window];
        const std::string& path = breakdown.nodes[breakdown.rowNode[r]].path;
        if (window.find("thunderbird") != std::string::npos) {
            EXPECT_EQ(path, "Work/Mail");
        }
        if (window.starts_with("Docs")) {
            EXPECT_EQ(path, "Uncategorised");
        }
    }
    EXPECT_TRUE(breakdown.problems.empty());
}

// The categories are applied as a report is read: a category added today takes the time of
// a day kept long ago, and the order decides again.
TEST_F(CategoryReportFixture, ChangedCategoriesChangeAPastDay)
{
    const Period pastDay{{2026, 12, 14}, {2026, 12, 14}};
    useCategories({categories()[1]});
    EXPECT_EQ(shape(*build(pastDay).categories),
              (std::vector<NodeShape>{{"Work", 0, 200, 0, 0, 0},
                                      {"Work/Code", 1, 200, 200, 0, 0},
                                      {"Uncategorised", 0, 180, 180, 100, 50}}));

    // Everything in the browser is reading now, put before the video: it takes the video too.
    std::vector<Category> edited = categories();
    edited.insert(edited.begin(),
                  category(u"Reading", ConditionField::Program, RuleKind::Regex, u"^fire"));
    useCategories(edited);
    EXPECT_EQ(shape(*build(pastDay).categories),
              (std::vector<NodeShape>{{"Work", 0, 300, 0, 100, 0},
                                      {"Work/Code", 1, 200, 200, 0, 0},
                                      {"Work/Mail", 1, 100, 100, 100, 0},
                                      {"Reading", 0, 80, 80, 0, 50}}));
}

TEST_F(CategoryReportFixture, NoCategoriesPutEverythingInUncategorised)
{
    const DayReport report = build();
    EXPECT_EQ(shape(*report.categories),
              (std::vector<NodeShape>{{"Uncategorised", 0, 500, 500, 120, 90}}));
    // A pattern that does not compile is said once, however many windows it meets.
    DayReport again = report;
    const CategoryBreakdown broken = CategorizeReport(
        again, {category(u"Bad", ConditionField::Title, RuleKind::Regex, u"([a-z")});
    ASSERT_EQ(broken.problems.size(), 1u);
    EXPECT_NE(broken.problems[0].find("([a-z"), std::string::npos);
}

TEST_F(CategoryReportFixture, TextByCategory)
{
    useCategories(categories());
    const std::string text = ReportText(build());
    const std::size_t at = text.find("\nCategories\n");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_LT(at, text.find("\nApplications\n"));
    EXPECT_NE(text.find("\nCategories\n"
                        "  00:19:00   76.0%  Work\n"
                        "  00:13:00   52.0%    Code\n"
                        "  00:06:00   24.0%    Mail\n"
                        "  00:04:30   18.0%  Break\n"
                        "  00:04:30   18.0%    Video\n"
                        "  00:01:30    6.0%  Uncategorised\n"),
              std::string::npos)
        << text;
}

TEST_F(CategoryReportFixture, CsvByCategory)
{
    useCategories(categories());
    EXPECT_EQ(WriteReport(build(), ReportFormat::Csv),
              "date,machine,category,seconds,economized_seconds,wasted_seconds\r\n"
              "2026-12-14,alpha,Work/Code,600,0,0\r\n"
              "2026-12-14,alpha,Work/Mail,300,300,0\r\n"
              "2026-12-14,alpha,Break/Video,150,0,150\r\n"
              "2026-12-14,alpha,Uncategorised,90,0,0\r\n"
              "2026-12-15,alpha,Work/Code,180,0,0\r\n"
              "2026-12-15,beta,Work/Mail,60,60,0\r\n"
              "2026-12-15,beta,Break/Video,120,0,120\r\n");
}

TEST_F(CategoryReportFixture, JsonByCategory)
{
    useCategories({category(u"Work/\"Mail\", etc.", ConditionField::Program, RuleKind::Plain,
                            u"thunderbird")});
    const std::string json = ReportJson(build());
    EXPECT_NE(json.find("\"categories\":[\n"
                        "{\"category\":\"Work\",\"name\":\"Work\",\"parent\":null,\"depth\":0,"
                        "\"uncategorised\":false,\"seconds\":360,\"own_seconds\":0,"
                        "\"economized_seconds\":360,\"wasted_seconds\":0},\n"
                        "{\"category\":\"Work/\\\"Mail\\\", etc.\",\"name\":\"\\\"Mail\\\", etc.\","
                        "\"parent\":\"Work\",\"depth\":1,"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"window\":\"Docs | firefox\",\"category\":\"Uncategorised\","),
              std::string::npos);
    // Every row says its category.
    EXPECT_EQ(occurrences(json, ",\"category\":"), build().rows.size());
    EXPECT_EQ(occurrences(json, "{"), occurrences(json, "}"));
    EXPECT_EQ(occurrences(json, "["), occurrences(json, "]"));
}

TEST_F(CategoryReportFixture, HtmlByCategory)
{
    useCategories(
        {category(u"Work/<b>Mail", ConditionField::Program, RuleKind::Plain, u"thunderbird"),
         categories()[1], categories()[2]});
    const std::string html = ReportHtml(build());
    EXPECT_NE(html.find("id=\"categories\""), std::string::npos);
    EXPECT_NE(html.find("id=\"category-per-day\""), std::string::npos);
    EXPECT_EQ(html.find("<b>Mail"), std::string::npos);
    EXPECT_NE(html.find("<span class=\"sr\">Work/</span>&lt;b&gt;Mail</td>"), std::string::npos);
    // The chart's numbers: hours per top category and day, with a dot whatever the locale.
    EXPECT_NE(html.find("\"names\":[\"Work\",\"Break\",\"Uncategorised\"],"
                        "\"uncategorised\":[false,false,true],"
                        "\"hours\":[[0.0000,0.2500,0.0667],[0.0000,0.0417,0.0333],"
                        "[0.0000,0.0250,0.0000]]"),
              std::string::npos)
        << html.substr(html.find("category-data"), 400);
    EXPECT_EQ(occurrences(html, "</script>"), 5u);
}

// Without --by category the forms stay as they were.
TEST_F(CategoryReportFixture, WithoutCategoriesNothingChanges)
{
    useCategories(categories());
    DayReport report = build();
    report.categories.reset();
    EXPECT_EQ(ReportText(report).find("Categories"), std::string::npos);
    EXPECT_TRUE(WriteReport(report, ReportFormat::Csv)
                    .starts_with("date,machine,application,window,seconds,"));
    EXPECT_EQ(ReportJson(report).find("categor"), std::string::npos);
    const std::string html = ReportHtml(report);
    EXPECT_EQ(html.find("<table id=\"categories\""), std::string::npos);
    EXPECT_EQ(html.find("id=\"category-data\""), std::string::npos);
    EXPECT_EQ(occurrences(html, "</script>"), 3u);
}
