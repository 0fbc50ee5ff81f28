// SPDX-License-Identifier: GPL-3.0-or-later
#include "DaysPage.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPromise>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

#if DWELLMARK_DAYS_CHARTS
#include <QChartView>

#include "DaysCharts.h"
#else
// Built without Qt Charts: the page shows the numbers in its tables alone.
class DaysCharts {};
#endif
#include "OsPath.h"
#include "core/days/report_formats.h"
#include "core/journal/journal_reader.h"
#include "core/text_file.h"

using namespace dwellmark;

namespace {

const char* const kPeriodWords[] = {"today",     "yesterday", "week",
                                    "last-week", "month",     "last-month"};

// A window key longer than anyone reads in a table is cut there: a synced day file may hold
// titles of a megabyte each, and laying out such a cell costs tens of megabytes.
constexpr qsizetype kMostShownKeyCharacters = 2000;

QString shownKey(const std::string& key)
{
    QString text = QString::fromStdString(key);
    if (text.size() <= kMostShownKeyCharacters) return text;
    qsizetype cut = kMostShownKeyCharacters;
    // Never half a surrogate pair.
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    text.truncate(cut);
    return text + QChar(0x2026);
}

QString duration(std::int64_t samples)
{
    return QString::fromStdString(core::DurationText(samples * core::kReportSecondsPerSample));
}

QTableWidget* makeTable(const char* objectName, const QString& accessibleName,
                        const QStringList& headers)
{
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
    table->setObjectName(QString::fromLatin1(objectName));
    table->setAccessibleName(accessibleName);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(false);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->setWordWrap(false);
    return table;
}

void setRow(QTableWidget* table, int row, const QStringList& cells)
{
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        if (column > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, column, item);
    }
}

// The most of `totals` one row each, then one row for the rest.
void fillTotals(QTableWidget* table, const std::vector<core::NamedTotal>& totals,
                std::int64_t whole, bool withSigns, const QString& restName)
{
    const int shown = static_cast<int>(std::min<std::size_t>(totals.size(), DaysPage::kMostRows));
    const bool rest = totals.size() > static_cast<std::size_t>(shown);
    table->setRowCount(shown + (rest ? 1 : 0));
    const auto cells = [&](const QString& name, std::int64_t samples, std::int64_t economized,
                           std::int64_t wasted) {
        QStringList row{name, duration(samples),
                        QString::fromStdString(core::ShareText(samples, whole))};
        if (withSigns) row << duration(economized) << duration(wasted);
        return row;
    };
    for (int i = 0; i < shown; ++i) {
        const core::NamedTotal& t = totals[static_cast<std::size_t>(i)];
        setRow(table, i, cells(shownKey(t.name), t.samples, t.economizedSamples, t.wastedSamples));
    }
    if (rest) {
        core::NamedTotal sum;
        for (std::size_t i = static_cast<std::size_t>(shown); i < totals.size(); ++i) {
            sum.samples += totals[i].samples;
            sum.economizedSamples += totals[i].economizedSamples;
            sum.wastedSamples += totals[i].wastedSamples;
        }
        setRow(table, shown,
               cells(restName.arg(totals.size() - static_cast<std::size_t>(shown)), sum.samples,
                     sum.economizedSamples, sum.wastedSamples));
    }
}

core::CivilDate systemToday()
{
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return core::SystemTimeZone().toLocal(now).date;
}

}  // namespace

DaysPage::DaysPage(QWidget* parent)
    : QScrollArea(parent),
      today_(systemToday),
      firstDayOfWeek_(static_cast<int>(QLocale::system().firstDayOfWeek()))
{
    setObjectName(QStringLiteral("tabDays"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Days page"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("PanelDays"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);

    auto* choice = new QHBoxLayout;
    auto* periodLabel = new QLabel(QStringLiteral("Period:"), content);
    periodLabel->setObjectName(QStringLiteral("lblDaysPeriod"));
    period = new QComboBox(content);
    period->setObjectName(QStringLiteral("cmbDaysPeriod"));
    period->setEditable(true);
    period->setInsertPolicy(QComboBox::NoInsert);
    for (const char* word : kPeriodWords) period->addItem(QString::fromLatin1(word));
    period->setAccessibleName(QStringLiteral("Period"));
    period->lineEdit()->setAccessibleName(QStringLiteral("Period"));
    period->setToolTip(
        QStringLiteral("today, yesterday, week, last-week, month, last-month, a date "
                       "YYYY-MM-DD or a range FROM..TO"));
    period->setMinimumContentsLength(22);
    period->view()->setAccessibleName(QStringLiteral("Periods"));
    periodLabel->setBuddy(period);
    auto* machineLabel = new QLabel(QStringLiteral("Machine:"), content);
    machineLabel->setObjectName(QStringLiteral("lblDaysMachine"));
    machine = new QComboBox(content);
    machine->setObjectName(QStringLiteral("cmbDaysMachine"));
    machine->setAccessibleName(QStringLiteral("Machine"));
    machine->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    machine->addItem(QStringLiteral("All machines"), QString());
    machine->view()->setAccessibleName(QStringLiteral("Machines"));
    machineLabel->setBuddy(machine);
    choice->addWidget(periodLabel);
    choice->addWidget(period);
    choice->addSpacing(8);
    choice->addWidget(machineLabel);
    choice->addWidget(machine);
    choice->addStretch(1);
    column->addLayout(choice);

    // One line each: a wrapping label would have the page ask for its preferred height.
    totals = new QLabel(content);
    totals->setObjectName(QStringLiteral("lblDaysTotals"));
    totals->setTextFormat(Qt::PlainText);
    totals->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(totals);
    status = new QLabel(content);
    status->setObjectName(QStringLiteral("lblDaysStatus"));
    // It repeats the period as typed, which is no markup.
    status->setTextFormat(Qt::PlainText);
    status->hide();
    column->addWidget(status);

    auto* split = new QSplitter(Qt::Vertical, content);
    split->setObjectName(QStringLiteral("PanelDaysSplit"));
    split->setChildrenCollapsible(false);
    QTabWidget* chartTabs = nullptr;
#if DWELLMARK_DAYS_CHARTS
    chartTabs = new QTabWidget(split);
    chartTabs->setObjectName(QStringLiteral("tabsDaysCharts"));
    chartTabs->setAccessibleName(QStringLiteral("Charts"));
    chartTabs->tabBar()->setAccessibleName(QStringLiteral("Chart tabs"));
    // Every tab in sight, as the window's own pages: no scroll buttons to tab through.
    chartTabs->setUsesScrollButtons(false);
    charts = std::make_unique<DaysCharts>(chartTabs);
    chartTabs->addTab(charts->timeline, QStringLiteral("Timeline"));
    chartTabs->addTab(charts->applications, QStringLiteral("Applications per day"));
    chartTabs->addTab(charts->signs, QStringLiteral("Economized and wasted"));
#endif
    auto* tableTabs = new QTabWidget(split);
    tableTabs->setObjectName(QStringLiteral("tabsDaysTables"));
    tableTabs->setAccessibleName(QStringLiteral("Tables"));
    tableTabs->tabBar()->setAccessibleName(QStringLiteral("Table tabs"));
    tableTabs->setUsesScrollButtons(false);
    dayTable = makeTable(
        "tblDaysTotals", QStringLiteral("Totals per day"),
        {QStringLiteral("Date"), QStringLiteral("Tracked"), QStringLiteral("Away"),
         QStringLiteral("Paused"), QStringLiteral("Economized"), QStringLiteral("Wasted")});
    applicationTable =
        makeTable("tblDaysApplications", QStringLiteral("Applications of the period"),
                  {QStringLiteral("Application"), QStringLiteral("Time"), QStringLiteral("Share"),
                   QStringLiteral("Economized"), QStringLiteral("Wasted")});
    windowTable =
        makeTable("tblDaysWindows", QStringLiteral("Windows of the period"),
                  {QStringLiteral("Window"), QStringLiteral("Time"), QStringLiteral("Share")});
    tableTabs->addTab(dayTable, QStringLiteral("Days"));
    tableTabs->addTab(applicationTable, QStringLiteral("Applications"));
    tableTabs->addTab(windowTable, QStringLiteral("Windows"));
    // The tab bars' scroll buttons exist even when unused; a reader tells them apart by name.
    for (auto [tabs, what] : {std::pair{chartTabs, QStringLiteral("chart")},
                              std::pair{tableTabs, QStringLiteral("table")}}) {
        if (!tabs) continue;
        for (QToolButton* button : tabs->tabBar()->findChildren<QToolButton*>()) {
            const QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(button);
            const QString name = reader ? reader->text(QAccessible::Name) : QString();
            button->setAccessibleName(QStringLiteral("%1 %2 tabs")
                                          .arg(name.isEmpty() ? button->objectName() : name, what));
        }
    }
    if (chartTabs) {
        split->addWidget(chartTabs);
        split->addWidget(tableTabs);
        // The charts need the height for their axes' labels; the tables scroll.
        split->setStretchFactor(0, 2);
        split->setStretchFactor(1, 1);
        split->setSizes({200, 100});
    } else {
        split->addWidget(tableTabs);
    }
    column->addWidget(split, 1);
    setWidget(content);

    const auto choose = [this] {
        showPeriod(period->currentText(), machine->currentData().toString());
    };
    connect(period, &QComboBox::activated, this, choose);
    connect(period->lineEdit(), &QLineEdit::returnPressed, this, choose);
    connect(machine, &QComboBox::activated, this, choose);
    connect(&watcher_, &QFutureWatcher<Reading>::finished, this, &DaysPage::finished);
    fillTables();
}

DaysPage::~DaysPage()
{
    // The reading holds what it needs; its result is dropped.
    watcher_.disconnect(this);
}

void DaysPage::addOption(QWidget* option)
{
    auto* column = static_cast<QVBoxLayout*>(widget()->layout());
    // Above the charts and tables, which take the rest of the page's height.
    column->insertWidget(column->count() - 1, option);
}

void DaysPage::setJournal(const QString& folder, const QString& thisMachine)
{
    cache_ = std::make_shared<core::DayTotalsCache>(std::filesystem::path(osPath(folder)));
    thisMachine_ = thisMachine;
    dayFilesRead_ = 0;
    fillMachines({});
    request();
}

void DaysPage::setToday(std::function<core::CivilDate()> today)
{
    today_ = std::move(today);
}

void DaysPage::showPeriod(const QString& periodText, const QString& machineName)
{
    if (period->currentText() != periodText) period->setEditText(periodText);
    chosenMachine_ = machineName;
    const int index = machine->findData(machineName);
    if (index >= 0) machine->setCurrentIndex(index);
    stale_ = true;
    start();
}

void DaysPage::journalChanged()
{
    request();
}

void DaysPage::request()
{
    stale_ = true;
    // Lazily: a page out of sight reads when it comes into sight.
    if (isVisible()) start();
}

void DaysPage::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    if (stale_) start();
}

void DaysPage::changeEvent(QEvent* event)
{
    QScrollArea::changeEvent(event);
#if DWELLMARK_DAYS_CHARTS
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        charts->applyPalette(palette());
#endif
}

void DaysPage::start()
{
    if (!cache_) return;
    if (running_) {
        again_ = true;
        return;
    }
    const std::string text = period->currentText().trimmed().toStdString();
    const core::PeriodParse parsed = core::ParsePeriod(text, today_(), firstDayOfWeek_);
    if (!parsed.ok) {
        status->setText(QString::fromStdString(parsed.error));
        status->show();
        stale_ = false;
        emit shown();
        return;
    }
    running_ = true;
    stale_ = false;
    status->setText(QStringLiteral("Reading the journal…"));
    status->show();
    // A promise on the shared pool rather than Qt Concurrent, which the Windows build's Qt
    // leaves out.
    auto promise = std::make_shared<QPromise<Reading>>();
    watcher_.setFuture(promise->future());
    QThreadPool::globalInstance()->start(
        [promise, cache = cache_, chosen = parsed.period, name = chosenMachine_.toStdString()] {
            promise->start();
            Reading reading;
            try {
                reading.summary = cache->summarize(chosen, name, kTopApplications);
                std::error_code error;
                if (std::filesystem::is_directory(cache->journalFolder(), error))
                    reading.machines = core::JournalMachines(cache->journalFolder());
            } catch (const std::exception& failure) {
                reading.error = QString::fromUtf8(failure.what());
            }
            reading.dayFilesRead = cache->dayFilesRead();
            promise->addResult(std::move(reading));
            promise->finish();
        });
}

void DaysPage::finished()
{
    running_ = false;
    Reading reading = watcher_.result();
    dayFilesRead_ = reading.dayFilesRead;
    // Asked for something else meanwhile: that is what the user waits for.
    if (std::exchange(again_, false)) {
        start();
        return;
    }
    if (reading.error.isEmpty()) {
        summary_ = std::move(reading.summary);
        status->hide();
        status->clear();
    } else {
        summary_ = core::DaysSummary();
        status->setText(reading.error);
        status->show();
    }
    fillMachines(reading.machines);
    fillTables();
#if DWELLMARK_DAYS_CHARTS
    charts->show(summary_, palette());
#endif
    emit shown();
}

void DaysPage::fillMachines(const std::vector<std::string>& machines)
{
    const QSignalBlocker quiet(machine);
    machine->clear();
    machine->addItem(QStringLiteral("All machines"), QString());
    bool thisOne = false;
    for (const std::string& name : machines) {
        const QString text = QString::fromStdString(name);
        thisOne = thisOne || text == thisMachine_;
        machine->addItem(text == thisMachine_ ? text + QStringLiteral(" (this machine)") : text,
                         text);
    }
    if (!thisOne && !thisMachine_.isEmpty())
        machine->addItem(thisMachine_ + QStringLiteral(" (this machine)"), thisMachine_);
    machine->setCurrentIndex(std::max(machine->findData(chosenMachine_), 0));
}

void DaysPage::fillTables()
{
    core::ReportDay sum;
    for (const core::ReportDay& day : summary_.days) {
        sum.samples += day.samples;
        sum.awaySamples += day.awaySamples;
        sum.pausedSamples += day.pausedSamples;
        sum.privateSamples += day.privateSamples;
        sum.economizedSamples += day.economizedSamples;
        sum.wastedSamples += day.wastedSamples;
    }
    QString text = QStringLiteral("Tracked %1   Away %2   Economized %3   Wasted %4")
                       .arg(duration(sum.samples), duration(sum.awaySamples),
                            duration(sum.economizedSamples), duration(sum.wastedSamples));
    if (sum.pausedSamples > 0)
        text += QStringLiteral("   Paused %1").arg(duration(sum.pausedSamples));
    if (sum.privateSamples > 0)
        text += QStringLiteral("   Private %1").arg(duration(sum.privateSamples));
    totals->setText(text);

    const auto dayCells = [](const QString& name, const core::ReportDay& day) {
        return QStringList{name,
                           duration(day.samples),
                           duration(day.awaySamples),
                           duration(day.pausedSamples),
                           duration(day.economizedSamples),
                           duration(day.wastedSamples)};
    };
    dayTable->setRowCount(static_cast<int>(summary_.days.size()) + 1);
    setRow(dayTable, 0, dayCells(QStringLiteral("Total"), sum));
    for (std::size_t i = 0; i < summary_.days.size(); ++i) {
        setRow(dayTable, static_cast<int>(i) + 1,
               dayCells(QString::fromStdString(core::DateText(summary_.days[i].date)),
                        summary_.days[i]));
    }
    fillTotals(applicationTable, summary_.applications, sum.samples, true,
               QStringLiteral("%1 more applications"));
    fillTotals(windowTable, summary_.windows, sum.samples, false,
               QStringLiteral("%1 more windows"));
    for (QTableWidget* table : {dayTable, applicationTable, windowTable}) {
        for (int c = 1; c < table->columnCount(); ++c) table->resizeColumnToContents(c);
    }
}
