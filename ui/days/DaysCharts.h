// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>
#include <QStringList>
#include <vector>

#include "core/days/day_totals_cache.h"

class QChart;
class QChartView;
class QWidget;

// The labels of the per-day bars: whole dates up to a week; past that, as short as the period
// allows ("MM-DD" within a year, "DD" within a month), so that more of them fit.
QStringList dayAxisLabels(const std::vector<dwellmark::core::ReportDay>& days);

// The Days page's three charts: the timeline of a day (which application when, by machine,
// with the rule's sign in a thin band above), the top applications per day as stacked bars,
// and economized against wasted time per day. Values are hours; the series are named after
// what they show, so a reader and the tests find them by name.
class DaysCharts {
public:
    explicit DaysCharts(QWidget* parent);

    QChartView* timeline = nullptr;
    QChartView* applications = nullptr;
    QChartView* signs = nullptr;

    // The timeline names this many applications of its day; the rest are one series.
    static constexpr int kTimelineApplications = 8;

    void show(const dwellmark::core::DaysSummary& summary, const QPalette& palette);
    // Colours for `palette`: backgrounds, texts and every series.
    void applyPalette(const QPalette& palette);

private:
    void showTimeline(const dwellmark::core::DaysSummary& summary);
    void showApplications(const dwellmark::core::DaysSummary& summary);
    void showSigns(const dwellmark::core::DaysSummary& summary);
};
