// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFutureWatcher>
#include <QScrollArea>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/days/day_totals_cache.h"
#include "core/journal/local_time.h"

class DaysCharts;
class QComboBox;
class QLabel;
class QTableWidget;

// The "Days" page: a period (the words of --report, or dates) and a machine or all of them,
// with the totals, the charts and, for readers, every number in a table. The journal is read
// off the UI thread, only the days shown, and the totals per day are kept for the next view.
// What the program has gathered since its last save comes with that save: the page is shown
// again after each one (journalChanged).
class DaysPage final : public QScrollArea {
    Q_OBJECT
public:
    explicit DaysPage(QWidget* parent = nullptr);
    ~DaysPage() override;

    // The journal folder and this machine's name there. Reads nothing until the page shows.
    // Puts an option of the days (time away) under the totals, above the charts.
    void addOption(QWidget* option);
    void setJournal(const QString& folder, const QString& thisMachine);
    // The day "today" is; the system's local date unless set (tests).
    void setToday(std::function<dwellmark::core::CivilDate()> today);
    void setFirstDayOfWeek(int firstDayOfWeek) { firstDayOfWeek_ = firstDayOfWeek; }

    // Shows a period as --report takes it ("week", "2025-03-01..2025-03-31") for a machine
    // of the journal; "" is every machine.
    void showPeriod(const QString& periodText, const QString& machineName);
    // The day files were written: the page reads them again when it is in sight.
    void journalChanged();

    // A reading is on its way.
    bool busy() const { return running_; }
    const dwellmark::core::DaysSummary& summary() const { return summary_; }
    // Day files read since the journal was set.
    std::int64_t dayFilesRead() const { return dayFilesRead_; }

    QComboBox* period = nullptr;
    QComboBox* machine = nullptr;
    QLabel* totals = nullptr;
    QLabel* status = nullptr;
    QTableWidget* dayTable = nullptr;
    QTableWidget* applicationTable = nullptr;
    QTableWidget* windowTable = nullptr;
    std::unique_ptr<DaysCharts> charts;

    // Tables list this many applications or windows; the rest are one row.
    static constexpr int kMostRows = 1000;
    // The charts' stacked bars name this many applications.
    static constexpr std::size_t kTopApplications = 6;

signals:
    // A period's numbers are on screen (or its reading failed, said in `status`).
    void shown();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Reading {
        dwellmark::core::DaysSummary summary;
        std::vector<std::string> machines;  // of the folder
        QString error;
        std::int64_t dayFilesRead = 0;
    };
    void request();
    void start();
    void finished();
    void fillMachines(const std::vector<std::string>& machines);
    void fillTables();

    std::shared_ptr<dwellmark::core::DayTotalsCache> cache_;
    QString thisMachine_;
    std::function<dwellmark::core::CivilDate()> today_;
    int firstDayOfWeek_ = 1;
    QString chosenMachine_;
    bool running_ = false;
    bool again_ = false;  // asked for while running
    bool stale_ = true;   // not read since the journal or the choice changed
    QFutureWatcher<Reading> watcher_;
    dwellmark::core::DaysSummary summary_;
    std::int64_t dayFilesRead_ = 0;
};
