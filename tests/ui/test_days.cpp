// SPDX-License-Identifier: GPL-3.0-or-later
// The "Days" page over a journal of two machines and two days: the totals of each period and
// machine choice as a reader finds them in the tables, the charts' series, the cache that
// reads each day file once, the charts' colours under light and dark palettes; and the
// tray's "Today's report".
#include <QAccessible>
#include <QAction>
#include <QAreaSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>
#include <chrono>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include "OsPath.h"
#include "core/days/application_colours.h"
#include "core/days/report_formats.h"
#include "core/journal/journal_line.h"
#include "core/journal/journal_writer.h"
#include "core/journal/local_time.h"
#include "days/DaysCharts.h"
#include "days/DaysPage.h"
#include "ui_test_support.h"

using namespace dwellmark;

namespace {

constexpr core::CivilDate kMonday{2025, 3, 3};
constexpr core::CivilDate kTuesday{2025, 3, 4};
const std::u16string kWriter = u"writer /usr/bin/writer";
const std::u16string kBrowser = u"browser /usr/bin/browser";

struct Run {
    const char* machine;
    core::CivilDate date;
    int secondOfDay;
    int samples;
    core::JournalKind kind;
    core::RuleSign sign;
    std::u16string window;
    std::u16string application;
};

// desk: Monday 5:00 of writer (economized), 2:00 of browser (wasted), 1:00 away; Tuesday
// 3:00 of writer. laptop: Monday 10:00 of browser (economized); Tuesday 0:30 of writer
// (wasted) and 1:30 of browser.
const Run kJournal[] = {
    {"desk", kMonday, 9 * 3600, 100, core::JournalKind::Window, core::RuleSign::Positive,
     u"Report - Writer | writer", kWriter},
    {"desk", kMonday, 9 * 3600 + 300, 40, core::JournalKind::Window, core::RuleSign::Negative,
     u"News - Browser | browser", kBrowser},
    {"desk", kMonday, 9 * 3600 + 420, 20, core::JournalKind::Away, core::RuleSign::None, u"", u""},
    {"desk", kTuesday, 10 * 3600, 60, core::JournalKind::Window, core::RuleSign::None,
     u"Notes - Writer | writer", kWriter},
    {"laptop", kMonday, 14 * 3600, 200, core::JournalKind::Window, core::RuleSign::Positive,
     u"Docs - Browser | browser", kBrowser},
    {"laptop", kTuesday, 8 * 3600, 10, core::JournalKind::Window, core::RuleSign::Negative,
     u"Report - Writer | writer", kWriter},
    {"laptop", kTuesday, 8 * 3600 + 30, 30, core::JournalKind::Window, core::RuleSign::None,
     u"News - Browser | browser", kBrowser},
};

// The journal's days as they are, or moved so that its Tuesday is `tuesday`.
void writeJournal(const QString& journalFolder, core::CivilDate tuesday = kTuesday)
{
    std::map<std::filesystem::path, std::string> files;
    const std::int64_t shift = core::DayNumber(tuesday) - core::DayNumber(kTuesday);
    for (const Run& run : kJournal) {
        const std::filesystem::path folder =
            std::filesystem::path(osPath(journalFolder)) / run.machine;
        std::filesystem::create_directories(folder);
        core::JournalLine line;
        line.secondOfDay = run.secondOfDay;
        line.utcOffsetSeconds = 3600;
        line.samples = run.samples;
        line.kind = run.kind;
        line.sign = run.sign;
        line.windowKey = run.window;
        line.applicationKey = run.application;
        const core::CivilDate date = core::DateOfDayNumber(core::DayNumber(run.date) + shift);
        core::AppendJournalLine(files[core::JournalDayFile(folder, date)], line);
    }
    for (const auto& [path, bytes] : files) std::ofstream(path, std::ios::binary) << bytes;
}

// The text a reader hears in a cell of `table`.
QString cell(QTableWidget* table, int row, int column)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(table);
    if (!accessible || !accessible->tableInterface()) return QStringLiteral("<no table>");
    QAccessibleInterface* at = accessible->tableInterface()->cellAt(row, column);
    return at ? at->text(QAccessible::Name) : QStringLiteral("<no cell>");
}

// The row of `table` whose first cell is `name`, as a reader hears it; empty when none.
QStringList rowNamed(QTableWidget* table, const QString& name)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (cell(table, row, 0) != name) continue;
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << cell(table, row, column);
        return cells;
    }
    return {};
}

// Whether a series or bar set stands for `name`: an application's whole key, or the name of
// the others.
bool standsFor(const QObject* shown, const QString& shownName, const QString& name)
{
    const QString key = shown->property("applicationKey").toString();
    return key.isEmpty() ? shownName == name : key == name;
}

// Seconds the timeline's bands of `name` cover, over every machine: the top edges of the
// step lines, in hours.
std::int64_t timelineSeconds(QChart* chart, const QString& name)
{
    double hours = 0.0;
    for (QAbstractSeries* series : chart->series()) {
        auto* area = qobject_cast<QAreaSeries*>(series);
        if (!area || !standsFor(area, area->name(), name)) continue;
        const QList<QPointF> points = area->upperSeries()->points();
        const QList<QPointF> base = area->lowerSeries()->points();
        for (qsizetype i = 1; i < points.size(); ++i) {
            if (points[i].y() > base[0].y() && points[i - 1].y() == points[i].y())
                hours += points[i].x() - points[i - 1].x();
        }
    }
    return std::llround(hours * 3600.0);
}

// Seconds per day of the bar set `label` of `chart`; empty when there is none.
std::vector<std::int64_t> barSeconds(QChart* chart, const QString& label)
{
    for (QAbstractSeries* series : chart->series()) {
        auto* bars = qobject_cast<QAbstractBarSeries*>(series);
        if (!bars) continue;
        for (QBarSet* set : bars->barSets()) {
            if (!standsFor(set, set->label(), label)) continue;
            std::vector<std::int64_t> seconds;
            for (int i = 0; i < set->count(); ++i)
                seconds.push_back(std::llround(set->at(i) * 3600));
            return seconds;
        }
    }
    return {};
}

}  // namespace

class DaysTest : public QObject {
    Q_OBJECT
private slots:
    void theDaysPageComesAfterApplications();
    void totalsPerPeriodAndMachine_data();
    void totalsPerPeriodAndMachine();
    void applicationsWindowsAndChartsOfARange();
    void perDayLabelsShortenAsThePeriodGrows_data();
    void perDayLabelsShortenAsThePeriodGrows();
    void eachDayFileIsReadOnceUntilItChanges();
    void chartColoursStandOutUnderLightAndDarkPalettes_data();
    void chartColoursStandOutUnderLightAndDarkPalettes();
    void todaysReportOpensTheHtmlReportOfToday();
    void keysArePlainTextEverywhere();
    void aWindowKeyTooLongToReadIsCutInTheTable();
    void eachApplicationHasTheReportsColourInEveryChart();
    void todaysReportWritesItsNumbersAlikeInEveryLocale();
};

namespace {

// A window whose Days page reads the fixture journal, as the machine "desk".
struct DaysFixture {
    MainFormFixture f;
    TfrmMain* form = nullptr;
    DaysPage* page = nullptr;

    DaysFixture()
    {
        f.writeFile(QStringLiteral("dwellmark.ini"), "[Days]\nMachine=desk\n");
        writeJournal(f.path(QStringLiteral("journal")));
        form = &f.create();
        page = form->daysPage;
        page->setToday([] { return kTuesday; });
    }

    // Shows `period` for `machine` ("" all) and waits until the page has read it.
    bool show(const QString& period, const QString& machine)
    {
        page->showPeriod(period, machine);
        return QTest::qWaitFor([this] { return !page->busy(); }, 10000);
    }
};

}  // namespace

void DaysTest::theDaysPageComesAfterApplications()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    QStringList titles;
    for (int page = 0; page < form.TabbedNotebook1->count(); ++page)
        titles << form.TabbedNotebook1->tabText(page).remove(QLatin1Char('&'));
    QCOMPARE(titles, QStringList({QStringLiteral("Windows"), QStringLiteral("Applications"),
                                  QStringLiteral("Days"), QStringLiteral("Privacy"),
                                  QStringLiteral("Points"), QStringLiteral("Settings"),
                                  QStringLiteral("About")}));
    QCOMPARE(form.TabbedNotebook1->widget(2), form.daysPage);
}

void DaysTest::totalsPerPeriodAndMachine_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("machine");
    // The "Total" row: tracked, away, paused, economized, wasted.
    QTest::addColumn<QStringList>("total");
    const auto t = [](const char* tracked, const char* away, const char* economized,
                      const char* wasted) {
        return QStringList{QStringLiteral("Total"),         QString::fromLatin1(tracked),
                           QString::fromLatin1(away),       QStringLiteral("00:00:00"),
                           QString::fromLatin1(economized), QString::fromLatin1(wasted)};
    };
    QTest::newRow("a day, all") << "2025-03-03"
                                << "" << t("00:17:00", "00:01:00", "00:15:00", "00:02:00");
    QTest::newRow("a day, desk") << "2025-03-03"
                                 << "desk" << t("00:07:00", "00:01:00", "00:05:00", "00:02:00");
    QTest::newRow("yesterday, laptop")
        << "yesterday"
        << "laptop" << t("00:10:00", "00:00:00", "00:10:00", "00:00:00");
    QTest::newRow("today, laptop") << "today"
                                   << "laptop" << t("00:02:00", "00:00:00", "00:00:00", "00:00:30");
    QTest::newRow("range, all") << "2025-03-03..2025-03-04"
                                << "" << t("00:22:00", "00:01:00", "00:15:00", "00:02:30");
    QTest::newRow("week, desk") << "week"
                                << "desk" << t("00:10:00", "00:01:00", "00:05:00", "00:02:00");
    QTest::newRow("not a period") << "2025-02"
                                  << "" << QStringList();
    QTest::newRow("empty day") << "2025-02-01"
                               << "" << t("00:00:00", "00:00:00", "00:00:00", "00:00:00");
    QTest::newRow("no such machine")
        << "2025-03-03"
        << "attic" << t("00:00:00", "00:00:00", "00:00:00", "00:00:00");
}

void DaysTest::totalsPerPeriodAndMachine()
{
    QFETCH(QString, period);
    QFETCH(QString, machine);
    QFETCH(QStringList, total);
    DaysFixture d;
    d.page->setFirstDayOfWeek(1);
    QVERIFY(d.show(period, machine));
    if (total.isEmpty()) {
        // Not a period: said in one line.
        QVERIFY(!d.page->status->isHidden());
        QVERIFY(!d.page->status->text().isEmpty());
        return;
    }
    QVERIFY2(d.page->status->isHidden(), qPrintable(d.page->status->text()));
    QCOMPARE(rowNamed(d.page->dayTable, QStringLiteral("Total")), total);
    QVERIFY(d.page->totals->text().contains(QStringLiteral("Tracked ") + total[1]));
    // Every day of the period has its row, after the total.
    const auto days = static_cast<int>(d.page->summary().days.size());
    QCOMPARE(d.page->dayTable->rowCount(), days + 1);
    // The machine list holds the folder's machines, this one marked.
    QVERIFY(d.page->machine->findText(QStringLiteral("desk (this machine)")) >= 0);
    QVERIFY(d.page->machine->findData(QStringLiteral("laptop")) >= 0);
}

void DaysTest::applicationsWindowsAndChartsOfARange()
{
    DaysFixture d;
    QVERIFY(d.show(QStringLiteral("2025-03-03..2025-03-04"), QString()));
    QCOMPARE(rowNamed(d.page->dayTable, QStringLiteral("2025-03-03")),
             QStringList({QStringLiteral("2025-03-03"), QStringLiteral("00:17:00"),
                          QStringLiteral("00:01:00"), QStringLiteral("00:00:00"),
                          QStringLiteral("00:15:00"), QStringLiteral("00:02:00")}));
    QCOMPARE(rowNamed(d.page->dayTable, QStringLiteral("2025-03-04")),
             QStringList({QStringLiteral("2025-03-04"), QStringLiteral("00:05:00"),
                          QStringLiteral("00:00:00"), QStringLiteral("00:00:00"),
                          QStringLiteral("00:00:00"), QStringLiteral("00:00:30")}));
    // Applications most first, with share, economized and wasted.
    QCOMPARE(cell(d.page->applicationTable, 0, 0), QString::fromStdU16String(kBrowser));
    QCOMPARE(rowNamed(d.page->applicationTable, QString::fromStdU16String(kBrowser)),
             QStringList({QString::fromStdU16String(kBrowser), QStringLiteral("00:13:30"),
                          QStringLiteral("61.4%"), QStringLiteral("00:10:00"),
                          QStringLiteral("00:02:00")}));
    QCOMPARE(rowNamed(d.page->applicationTable, QString::fromStdU16String(kWriter)).value(1),
             QStringLiteral("00:08:30"));
    // Windows: one title on two machines is one window.
    QCOMPARE(d.page->windowTable->rowCount(), 4);
    QCOMPARE(rowNamed(d.page->windowTable, QStringLiteral("Report - Writer | writer")).value(1),
             QStringLiteral("00:05:30"));
    QCOMPARE(rowNamed(d.page->windowTable, QStringLiteral("News - Browser | browser")).value(1),
             QStringLiteral("00:03:30"));

    // The timeline is of the last day that holds anything, both machines.
    QCOMPARE(d.page->summary().timelineDate, std::optional<core::CivilDate>(kTuesday));
    QChart* timeline = d.page->charts->timeline->chart();
    QCOMPARE(timelineSeconds(timeline, QString::fromStdU16String(kWriter)), 210);
    QCOMPARE(timelineSeconds(timeline, QString::fromStdU16String(kBrowser)), 90);
    QCOMPARE(timelineSeconds(timeline, QStringLiteral("Wasted")), 30);
    QCOMPARE(timelineSeconds(timeline, QStringLiteral("Economized")), 0);
    QVERIFY(timeline->title().contains(QStringLiteral("2025-03-04")));

    // Stacked bars per day of the top applications; economized against wasted per day.
    QChart* perDay = d.page->charts->applications->chart();
    QCOMPARE(barSeconds(perDay, QString::fromStdU16String(kBrowser)),
             (std::vector<std::int64_t>{720, 90}));
    QCOMPARE(barSeconds(perDay, QString::fromStdU16String(kWriter)),
             (std::vector<std::int64_t>{300, 210}));
    QChart* signs = d.page->charts->signs->chart();
    QCOMPARE(barSeconds(signs, QStringLiteral("Economized")), (std::vector<std::int64_t>{900, 0}));
    QCOMPARE(barSeconds(signs, QStringLiteral("Wasted")), (std::vector<std::int64_t>{120, 30}));

    // Readers hear what each chart and table is.
    for (QWidget* w : std::initializer_list<QWidget*>{
             d.page->charts->timeline, d.page->charts->applications, d.page->charts->signs,
             d.page->dayTable, d.page->applicationTable, d.page->windowTable}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
        QVERIFY(accessible);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(w->objectName()));
    }
    QVERIFY(
        d.page->charts->timeline->accessibleDescription().contains(QStringLiteral("2025-03-04")));

    // An empty period draws no bands and bars of zero.
    QVERIFY(d.show(QStringLiteral("2025-02-01"), QString()));
    QCOMPARE(timelineSeconds(timeline, QString::fromStdU16String(kWriter)), 0);
    QCOMPARE(barSeconds(signs, QStringLiteral("Economized")), (std::vector<std::int64_t>{0}));
    QCOMPARE(d.page->applicationTable->rowCount(), 0);
}

void DaysTest::perDayLabelsShortenAsThePeriodGrows_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<qreal>>("places");
    QTest::newRow("a week") << "2025-03-03..2025-03-09" << 7
                            << QStringList{"2025-03-03", "2025-03-04", "2025-03-05", "2025-03-06",
                                           "2025-03-07", "2025-03-08", "2025-03-09"}
                            << QList<qreal>{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("a month") << "2025-03-01..2025-03-31" << 31
                             << QStringList{"01", "03", "05", "07", "09", "11", "13", "15",
                                            "17", "19", "21", "23", "25", "27", "29", "31"}
                             << QList<qreal>{0,  2,  4,  6,  8,  10, 12, 14,
                                             16, 18, 20, 22, 24, 26, 28, 30};
    QTest::newRow("a quarter") << "2025-01-01..2025-03-31" << 90
                               << QStringList{"01-01", "01-10", "01-19", "01-28", "02-06",
                                              "02-15", "02-24", "03-05", "03-14", "03-23"}
                               << QList<qreal>{0, 9, 18, 27, 36, 45, 54, 63, 72, 81};
    QTest::newRow("over a year's end")
        << "2024-12-20..2025-01-05" << 17 << QStringList{"2024-12-20", "2024-12-23", "2024-12-26",
                                                         "2024-12-29", "2025-01-01", "2025-01-04"}
        << QList<qreal>{0, 3, 6, 9, 12, 15};
}

// Whole dates under a month's bars were cut to dots by the chart: the labels get shorter as
// the period grows and name every few days once they no longer fit side by side, each under
// its own day's bar.
void DaysTest::perDayLabelsShortenAsThePeriodGrows()
{
    QFETCH(QString, period);
    QFETCH(int, days);
    QFETCH(QStringList, labels);
    QFETCH(QList<qreal>, places);
    DaysFixture d;
    QVERIFY(d.show(period, QString()));
    for (QChartView* view : {d.page->charts->applications, d.page->charts->signs}) {
        // One bar a day, each at its own place along the axis (a period with nothing in it
        // has no applications, but its economized and wasted bars of zero).
        auto* bars = qobject_cast<QAbstractBarSeries*>(view->chart()->series().value(0));
        QVERIFY(bars);
        QVERIFY(view == d.page->charts->applications || !bars->barSets().isEmpty());
        for (QBarSet* set : bars->barSets()) QCOMPARE(set->count(), days);
        const auto axes = view->chart()->axes(Qt::Horizontal);
        QCOMPARE(axes.size(), 1);
        auto* axis = qobject_cast<QCategoryAxis*>(axes.front());
        QVERIFY(axis);
        QCOMPARE(axis->min(), -0.5);
        QCOMPARE(axis->max(), days - 0.5);
        QCOMPARE(axis->categoriesLabels(), labels);
        QList<qreal> at;
        for (const QString& label : axis->categoriesLabels()) at << axis->endValue(label);
        QCOMPARE(at, places);
    }
}

void DaysTest::eachDayFileIsReadOnceUntilItChanges()
{
    DaysFixture d;
    // Out of sight the page reads nothing.
    QCOMPARE(d.page->dayFilesRead(), 0);
    QVERIFY(d.show(QStringLiteral("2025-03-03"), QString()));
    QCOMPARE(d.page->dayFilesRead(), 2);
    QVERIFY(d.show(QStringLiteral("2025-03-03..2025-03-04"), QString()));
    QCOMPARE(d.page->dayFilesRead(), 4);
    QVERIFY(d.show(QStringLiteral("2025-03-03"), QStringLiteral("desk")));
    QCOMPARE(d.page->dayFilesRead(), 4);

    // A day file that grew is read again, and only it.
    {
        std::string bytes;
        core::JournalLine line;
        line.secondOfDay = 12 * 3600;
        line.samples = 100;
        line.windowKey = u"Late - Writer | writer";
        line.applicationKey = kWriter;
        core::AppendJournalLine(bytes, line);
        std::ofstream(std::filesystem::path(osPath(d.f.path(QStringLiteral("journal/desk")))) /
                          "2025-03-03.tsv",
                      std::ios::binary | std::ios::app)
            << bytes;
    }
    QVERIFY(d.show(QStringLiteral("2025-03-03..2025-03-04"), QStringLiteral("desk")));
    QCOMPARE(d.page->dayFilesRead(), 5);
    QCOMPARE(rowNamed(d.page->dayTable, QStringLiteral("Total")).value(1),
             QStringLiteral("00:15:00"));
}

void DaysTest::chartColoursStandOutUnderLightAndDarkPalettes_data()
{
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::newRow("light") << QColor(0xf0f0f0) << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("dark") << QColor(0x2a2a2a) << QColor(0x1e1e1e) << QColor(0xf0f0f0);
    QTest::newRow("dark blue") << QColor(0x10182a) << QColor(0x0b1220) << QColor(0xdde4f0);
}

void DaysTest::chartColoursStandOutUnderLightAndDarkPalettes()
{
    QFETCH(QColor, window);
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    DaysFixture d;
    QVERIFY(d.show(QStringLiteral("2025-03-03..2025-03-04"), QString()));
    QPalette palette = d.page->palette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    d.page->setPalette(palette);

    for (QChartView* view :
         {d.page->charts->timeline, d.page->charts->applications, d.page->charts->signs}) {
        QChart* chart = view->chart();
        const QRgb background = chart->backgroundBrush().color().rgb();
        QCOMPARE(QColor(background), base);
        QVERIFY(contrastRatio(chart->titleBrush().color().rgb(), background) >= 4.5);
        QVERIFY(!chart->series().isEmpty());
        std::map<QString, QColor> colours;
        for (QAbstractSeries* series : chart->series()) {
            // Told apart by the application's key, or the name of the others.
            const auto nameOf = [](const QObject* shown, const QString& name) {
                const QString key = shown->property("applicationKey").toString();
                return key.isEmpty() ? name : key;
            };
            QList<std::pair<QString, QColor>> drawn;
            if (auto* area = qobject_cast<QAreaSeries*>(series))
                drawn << std::pair{nameOf(area, area->name()), area->color()};
            if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
                for (QBarSet* set : bars->barSets())
                    drawn << std::pair{nameOf(set, set->label()), set->color()};
            }
            for (const auto& [name, colour] : drawn) {
                const double ratio = contrastRatio(colour.rgb(), background);
                QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1 %2 on %3: %4")
                                                      .arg(name, colour.name(), base.name())
                                                      .arg(ratio)));
                // Different series, different colours; one name, one colour.
                for (const auto& [other, otherColour] : colours) {
                    QVERIFY2((other == name) == (otherColour == colour),
                             qPrintable(name + QStringLiteral(" and ") + other));
                }
                colours.emplace(name, colour);
            }
        }
    }
}

void DaysTest::todaysReportOpensTheHtmlReportOfToday()
{
    MainFormFixture f;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const core::CivilDate today = core::SystemTimeZone().toLocal(now).date;
    // The fixture's Tuesday moved to today: desk's 3:00 and laptop's 2:00 of it.
    writeJournal(f.path(QStringLiteral("journal")), today);
    TfrmMain& form = f.create();

    const QList<QAction*> items = form.popupTrayMenu->actions();
    QCOMPARE(items.size(), 4);  // Restore, Today's report, Pause tracking, Exit
    QCOMPARE(items[1], form.TodaysReport1);
    QCOMPARE(form.TodaysReport1->text(), QStringLiteral("Today's report"));

    form.TodaysReport1->trigger();
    QVERIFY2(f.dialogs.messages.isEmpty() && f.dialogs.errors.isEmpty(),
             qPrintable(f.dialogs.messages.join(u'\n') + f.dialogs.errors.join(u'\n')));
    QCOMPARE(f.desktop.openedUrls.size(), std::size_t{1});
    const QUrl url(QString::fromStdU16String(f.desktop.openedUrls[0]));
    QVERIFY(url.isLocalFile());
    const QString file = url.toLocalFile();
    QVERIFY(file.endsWith(QStringLiteral(".html")));
    // Only this user may read the day's titles.
    QCOMPARE(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                              QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QFile html(file);
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());

    // The page's totals are the CSV report's of today.
    const QString csv = [&] {
        core::DayReportRequest request;
        request.journalFolder = std::filesystem::path(osPath(f.path(QStringLiteral("journal"))));
        request.period = {today, today};
        return QString::fromStdString(core::ReportCsv(core::BuildDayReport(request)));
    }();
    std::int64_t csvSeconds = 0;
    for (const QString& line : csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1)) {
        const QStringList fields = line.split(u',');
        QCOMPARE(fields.size(), 7);
        csvSeconds += fields[4].toLongLong();
    }
    QCOMPARE(csvSeconds, 300);
    const QRegularExpressionMatch total =
        QRegularExpression(
            QStringLiteral("id=\"total-seconds\" data-seconds=\"(\\d+)\">([0-9:]+)<"))
            .match(page);
    QVERIFY(total.hasMatch());
    QCOMPARE(total.captured(1).toLongLong(), csvSeconds);
    QCOMPARE(total.captured(2), QStringLiteral("00:05:00"));
    QVERIFY(page.contains(QStringLiteral("desk")) && page.contains(QStringLiteral("laptop")));

    // A second report replaces the first in the temporary folder.
    form.TodaysReport1->trigger();
    QCOMPARE(f.desktop.openedUrls.size(), std::size_t{2});
    const QString second = QUrl(QString::fromStdU16String(f.desktop.openedUrls[1])).toLocalFile();
    QVERIFY(second != file);
    QVERIFY(QFileInfo::exists(second));
    QVERIFY(!QFileInfo::exists(file));
    QFile::remove(second);
}

namespace {

// How Qt shows `text` where it takes markup for HTML: Qt Charts' names and labels always,
// tooltips when the text looks like markup.
QString rendered(const QString& text, bool alwaysHtml)
{
    if (!alwaysHtml && !Qt::mightBeRichText(text)) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The array `name` of the HTML report's chart data, its strings without quotes.
QStringList reportData(const QString& page, const QString& name)
{
    const QRegularExpressionMatch found =
        QRegularExpression(QStringLiteral("\"%1\":\\[([^\\]]*)\\]").arg(name)).match(page);
    QStringList items;
    for (const QString& item : found.captured(1).split(u',', Qt::SkipEmptyParts))
        items << item.mid(1, item.size() - 2);
    return items;
}

}  // namespace

// An application key "<b>BOLD</b><font color=red size=7>RED</font>" showed bold red text in
// the timeline's legend: keys and machine names are plain text in legends, tooltips, tables
// and axis labels.
void DaysTest::aWindowKeyTooLongToReadIsCutInTheTable()
{
    // A synced day file may hold titles of a megabyte; the table shows the first 2,000
    // characters of such a key, never half a surrogate pair, and says it goes on.
    const QString head = QString(1999, QLatin1Char('t')) + QString::fromUtf16(u"\U0001F600");
    const QString window = head + QString(3000, QLatin1Char('x')) + QStringLiteral(" | app");
    const QString shortWindow = QStringLiteral("Short | app");
    MainFormFixture f;
    f.writeFile(QStringLiteral("dwellmark.ini"), "[Days]\nMachine=desk\n");
    {
        const std::filesystem::path folder =
            std::filesystem::path(osPath(f.path(QStringLiteral("journal")))) / "desk";
        std::filesystem::create_directories(folder);
        std::string bytes;
        core::JournalLine line;
        line.secondOfDay = 9 * 3600;
        line.samples = 100;
        line.windowKey = window.toStdU16String();
        line.applicationKey = u"app /usr/bin/app";
        core::AppendJournalLine(bytes, line);
        line.secondOfDay = 10 * 3600;
        line.samples = 10;
        line.windowKey = shortWindow.toStdU16String();
        core::AppendJournalLine(bytes, line);
        std::ofstream(core::JournalDayFile(folder, kTuesday), std::ios::binary) << bytes;
    }
    TfrmMain& form = f.create();
    DaysPage* page = form.daysPage;
    page->setToday([] { return kTuesday; });
    page->showPeriod(QStringLiteral("today"), QString());
    QVERIFY(QTest::qWaitFor([page] { return !page->busy(); }, 10000));
    QCOMPARE(cell(page->windowTable, 0, 0), QString(1999, QLatin1Char('t')) + QChar(0x2026));
    QCOMPARE(cell(page->windowTable, 1, 0), shortWindow);
}

void DaysTest::keysArePlainTextEverywhere()
{
    const QString application = QStringLiteral("<b>BOLD</b><font color=red size=7>RED</font>");
    const QString window = QStringLiteral("<a href=\"https://example.org/\">link</a> | x");
    // No "<" in a folder name that Windows would take; an entity shows as well.
    const QString machine = QStringLiteral("R&amp;D");
    MainFormFixture f;
    f.writeFile(QStringLiteral("dwellmark.ini"), "[Days]\nMachine=desk\n");
    {
        const std::filesystem::path folder =
            std::filesystem::path(osPath(f.path(QStringLiteral("journal")))) / osPath(machine);
        std::filesystem::create_directories(folder);
        std::string bytes;
        core::JournalLine line;
        line.secondOfDay = 9 * 3600;
        line.samples = 100;
        line.windowKey = window.toStdU16String();
        line.applicationKey = application.toStdU16String();
        core::AppendJournalLine(bytes, line);
        std::ofstream(core::JournalDayFile(folder, kTuesday), std::ios::binary) << bytes;
    }
    TfrmMain& form = f.create();
    DaysPage* page = form.daysPage;
    page->setToday([] { return kTuesday; });
    page->showPeriod(QStringLiteral("today"), QString());
    QVERIFY(QTest::qWaitFor([page] { return !page->busy(); }, 10000));
    QVERIFY2(page->status->isHidden(), qPrintable(page->status->text()));

    const QString fileName =
        QString::fromStdString(std::string(core::ApplicationFileName(application.toStdString())));
    int legends = 0;
    for (QChartView* view : {page->charts->timeline, page->charts->applications}) {
        for (QLegendMarker* marker : view->chart()->legend()->markers()) {
            if (legendToolTip(marker).isEmpty()) continue;
            ++legends;
            QCOMPARE(rendered(marker->label(), true), fileName);
            QCOMPARE(legendToolTip(marker), application);
            // Pointing at the name shows the whole key, as it is.
            emit marker->hovered(true);
            QVERIFY(QToolTip::isVisible());
            QCOMPARE(rendered(QToolTip::text(), false), application);
            emit marker->hovered(false);
        }
    }
    QCOMPARE(legends, 2);
    auto* machines =
        qobject_cast<QCategoryAxis*>(page->charts->timeline->chart()->axes(Qt::Vertical).value(0));
    QVERIFY(machines);
    QStringList shownMachines;
    for (const QString& label : machines->categoriesLabels())
        shownMachines << rendered(label, true);
    QCOMPARE(shownMachines, QStringList{machine});
    QCOMPARE(rendered(page->charts->timeline->chart()->title(), true),
             QStringLiteral("Timeline of 2025-03-04"));
    QCOMPARE(cell(page->applicationTable, 0, 0), application);
    QCOMPARE(cell(page->windowTable, 0, 0), window);
    QVERIFY(page->machine->findData(machine) >= 0);

    // A period typed as markup is said back as it was typed.
    page->showPeriod(QStringLiteral("<b>soon</b>"), QString());
    QVERIFY(QTest::qWaitFor([page] { return !page->busy(); }, 10000));
    QVERIFY(!page->status->isHidden());
    QCOMPARE(page->status->textFormat(), Qt::PlainText);
    QCOMPARE(page->totals->textFormat(), Qt::PlainText);
}

// In the HTML report an application was blue in the timeline and orange in the per-day bars,
// and the Days page used other colours again: one colour per application, the report's, in
// every chart; the legends name the program.
void DaysTest::eachApplicationHasTheReportsColourInEveryChart()
{
    DaysFixture d;
    QVERIFY(d.show(QStringLiteral("2025-03-03..2025-03-04"), QString()));
    QPalette palette = d.page->palette();
    palette.setColor(QPalette::Base, Qt::white);
    d.page->setPalette(palette);

    core::DayReportRequest request;
    request.journalFolder = std::filesystem::path(osPath(d.f.path(QStringLiteral("journal"))));
    request.period = {kMonday, kTuesday};
    const QString html = QString::fromStdString(core::ReportHtml(core::BuildDayReport(request)));
    const QStringList keys = reportData(html, QStringLiteral("stackKeys"));
    const QStringList colours = reportData(html, QStringLiteral("stackColours"));
    QCOMPARE(keys.size(), 2);
    QCOMPARE(colours.size(), 2);
    QVERIFY(colours[0] != colours[1]);

    for (qsizetype a = 0; a < keys.size(); ++a) {
        int drawn = 0;
        for (QChartView* view : {d.page->charts->timeline, d.page->charts->applications}) {
            for (QAbstractSeries* series : view->chart()->series()) {
                QList<std::tuple<QObject*, QString, QColor>> shown;
                if (auto* area = qobject_cast<QAreaSeries*>(series))
                    shown << std::tuple{area, area->name(), area->color()};
                if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
                    for (QBarSet* set : bars->barSets())
                        shown << std::tuple{set, set->label(), set->color()};
                }
                for (const auto& [object, name, colour] : shown) {
                    if (object->property("applicationKey").toString() != keys[a]) continue;
                    ++drawn;
                    QCOMPARE(colour.name(), colours[a]);
                    QCOMPARE(name, keys[a].section(u' ', 0, 0));
                }
            }
        }
        // A band on each machine of the timeline's day that has it, and a bar set.
        QCOMPARE(drawn, keys[a] == QString::fromStdU16String(kWriter) ? 3 : 2);
    }
}

// Qt takes the locale of the environment for the whole program when it starts: under German
// or French the page's chart data held decimal commas, and its charts were blank.
void DaysTest::todaysReportWritesItsNumbersAlikeInEveryLocale()
{
    MainFormFixture f;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const core::CivilDate today = core::SystemTimeZone().toLocal(now).date;
    writeJournal(f.path(QStringLiteral("journal")), today);
    TfrmMain& form = f.create();
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const auto restore = qScopeGuard([&before] { std::setlocale(LC_ALL, before.c_str()); });
    const auto report = [&] {
        form.TodaysReport1->trigger();
        if (f.desktop.openedUrls.empty()) return std::string();
        QFile html(QUrl(QString::fromStdU16String(f.desktop.openedUrls.back())).toLocalFile());
        return html.open(QIODevice::ReadOnly) ? html.readAll().toStdString() : std::string();
    };
    std::setlocale(LC_ALL, "C");
    const std::string plain = report();
    // desk's 3:00 from 10:00: hours with a fraction.
    QVERIFY(plain.find("\"spans\":[[0,10.0000,10.0500,") != std::string::npos);

    for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
        QVERIFY2(std::setlocale(LC_ALL, locale),
                 qPrintable(QStringLiteral("%1 is not installed: scripts/install-deps test "
                                           "generates it")
                                .arg(QLatin1String(locale))));
        QVERIFY2(report() == plain, locale);
    }
    QFile::remove(QUrl(QString::fromStdU16String(f.desktop.openedUrls.back())).toLocalFile());
}

QTEST_MAIN(DaysTest)
#include "test_days.moc"
