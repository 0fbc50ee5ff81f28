// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>
#include <QStringList>
#include <map>
#include <vector>

#include "core/days/day_totals_cache.h"

class QChart;
class QChartView;
class QLegendMarker;
class QWidget;

// `plain` as Qt Charts shows it, which lays out every title, legend name and axis label as
// HTML: a key such as "<b>x</b>" stays as it is.
QString chartText(const QString& plain);
// The whole application key shown when pointing at a legend's name of an application (the
// legend gives its program's file name); empty for the others.
QString legendToolTip(QLegendMarker* marker);

// The labels of the per-day bars: whole dates up to a week; past that, as short as the period
// allows ("MM-DD" within a year, "DD" within a month), so that more of them fit.
QStringList dayAxisLabels(const std::vector<dwellmark::core::ReportDay>& days);

// The Days page's three charts: the timeline of a day (which application when, by machine,
// with the rule's sign in a thin band above), the top applications per day as stacked bars,
// and economized against wasted time per day. Values are hours; the series are named after
// what they show (an application by its program's file name, with its whole key in the
// series' property "applicationKey"), so a reader and the tests find them. An application
// has the colour the HTML report gives it, in every chart.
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

    // The palette colour of each application of the period shown, by key.
    std::map<QString, std::size_t> colourSlots_;
};
