// SPDX-License-Identifier: GPL-3.0-or-later
#include "DaysCharts.h"

#include <QAbstractBarSeries>
#include <QAreaSeries>
#include <QBarLegendMarker>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QTextDocument>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <map>

#include "ChartColours.h"
#include "core/days/application_colours.h"
#include "core/days/day_report.h"

using namespace dwellmark;

namespace {

constexpr double kSecondsPerHour = 3600.0;
constexpr double kBandHeight = 1.0;  // an application's band on the timeline
constexpr double kSignBottom = 1.05;
constexpr double kSignTop = 1.25;
constexpr double kMachineStep = 1.5;  // from one machine's band to the next
constexpr int kEconomizedHue = 130;
constexpr int kWastedHue = 0;
// Up to a week of bars, each is labelled with its whole date.
constexpr int kWholeDates = 7;
// About how many characters of labels fit side by side under the bars.
constexpr int kLabelCharacters = 100;

const QString& otherApplications()
{
    static const QString text = QStringLiteral("Other applications");
    return text;
}

QString dateText(core::CivilDate date)
{
    return QString::fromStdString(core::DateText(date));
}

// The application a series or bar set stands for, by its whole key.
constexpr const char* kApplicationKey = "applicationKey";

// A legend's name of an application: its program's file name.
QString legendName(const std::string& key)
{
    return chartText(QString::fromStdString(std::string(core::ApplicationFileName(key))));
}

QString keyOf(const QObject* shown)
{
    return shown ? shown->property(kApplicationKey).toString() : QString();
}

}  // namespace

QString chartText(const QString& plain)
{
    // Qt Charts lays out every title, legend name and axis label as HTML.
    return plain.toHtmlEscaped();
}

QString legendToolTip(QLegendMarker* marker)
{
    if (auto* bar = qobject_cast<QBarLegendMarker*>(marker)) return keyOf(bar->barset());
    return marker ? keyOf(marker->series()) : QString();
}

QStringList dayAxisLabels(const std::vector<core::ReportDay>& days)
{
    QStringList labels;
    if (days.empty()) return labels;
    const core::CivilDate first = days.front().date;
    const core::CivilDate last = days.back().date;
    const bool fewDays = std::ssize(days) <= kWholeDates;
    const bool oneYear = first.year == last.year;
    const bool oneMonth = oneYear && first.month == last.month;
    for (const core::ReportDay& day : days) {
        const std::string full = core::DateText(day.date);  // YYYY-MM-DD
        if (fewDays || !oneYear)
            labels << QString::fromStdString(full);
        else
            labels << QString::fromStdString(full.substr(oneMonth ? 8 : 5));
    }
    return labels;
}

namespace {

QChartView* makeView(QWidget* parent, const char* objectName, const QString& title,
                     const QString& accessibleName)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setMargins(QMargins(2, 2, 2, 2));
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QString::fromLatin1(objectName));
    view->setRenderHint(QPainter::Antialiasing);
    view->setAccessibleName(accessibleName);
    view->setMinimumSize(120, 80);
    // Nothing to do in a chart with the keyboard: its numbers are in the tables, and a reader
    // hears its name and description from the page.
    view->setFocusPolicy(Qt::NoFocus);
    view->viewport()->setFocusPolicy(Qt::NoFocus);
    return view;
}

void clearChart(QChart* chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// A band from `bottom` to `top` wherever one of `spans` (start and end, in hours) lies.
QAreaSeries* bandSeries(const std::vector<std::pair<double, double>>& spans, double bottom,
                        double top, double from, double to)
{
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    upper->append(from, bottom);
    for (const auto& [start, end] : spans) {
        upper->append(start, bottom);
        upper->append(start, top);
        upper->append(end, top);
        upper->append(end, bottom);
    }
    upper->append(to, bottom);
    lower->append(from, bottom);
    lower->append(to, bottom);
    return new QAreaSeries(upper, lower);
}

void attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y)
{
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

// Bars per day: the bars stand at 0, 1, 2, ... along the bottom, labelled every day while
// the labels fit side by side and every few days past that; hours up the side.
void attachPerDay(QChart* chart, QAbstractSeries* series, const std::vector<core::ReportDay>& days)
{
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setGridLineVisible(false);
    const QStringList labels = dayAxisLabels(days);
    const int count = static_cast<int>(labels.size());
    x->setRange(-0.5, count - 0.5);
    if (count > 0) {
        const int fitting =
            std::max(1, kLabelCharacters / (static_cast<int>(labels.front().size()) + 4));
        const int step = (count + fitting - 1) / fitting;
        for (int i = 0; i < count; i += step) x->append(labels[i], i);
    }
    auto* y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%.1f"));
    y->setMin(0.0);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    attach(chart, series, x, y);
}

// Pointing at an application's name in a legend shows its whole key, as plain text.
void explainLegend(QChart* chart)
{
    for (QLegendMarker* marker : chart->legend()->markers()) {
        if (legendToolTip(marker).isEmpty()) continue;
        QObject::connect(marker, &QLegendMarker::hovered, marker, [marker](bool over) {
            if (over)
                QToolTip::showText(QCursor::pos(), Qt::convertFromPlainText(legendToolTip(marker)));
            else
                QToolTip::hideText();
        });
    }
}

}  // namespace

DaysCharts::DaysCharts(QWidget* parent)
{
    timeline = makeView(parent, "chartDaysTimeline", QStringLiteral("Timeline"),
                        QStringLiteral("Timeline chart"));
    applications = makeView(parent, "chartDaysApplications",
                            QStringLiteral("Top applications per day (hours)"),
                            QStringLiteral("Top applications per day chart"));
    signs =
        makeView(parent, "chartDaysSigns", QStringLiteral("Economized and wasted per day (hours)"),
                 QStringLiteral("Economized and wasted per day chart"));
}

void DaysCharts::show(const core::DaysSummary& summary, const QPalette& palette)
{
    // The colours of the period's applications, as the HTML report of the period gives them.
    std::vector<std::pair<std::string_view, std::int64_t>> ranked;
    for (const core::NamedTotal& t : summary.applications) ranked.emplace_back(t.name, t.samples);
    const std::vector<std::size_t> chosen = core::ApplicationColourSlots(ranked);
    colourSlots_.clear();
    for (std::size_t i = 0; i < ranked.size(); ++i)
        colourSlots_[QString::fromStdString(summary.applications[i].name)] = chosen[i];
    showTimeline(summary);
    showApplications(summary);
    showSigns(summary);
    applyPalette(palette);
}

void DaysCharts::showTimeline(const core::DaysSummary& summary)
{
    QChart* chart = timeline->chart();
    clearChart(chart);
    if (!summary.timelineDate) {
        chart->setTitle(QStringLiteral("Timeline: nothing tracked in this period"));
        timeline->setAccessibleDescription(chart->title());
        return;
    }
    const QString day = dateText(*summary.timelineDate);
    chart->setTitle(QStringLiteral("Timeline of %1").arg(day));
    timeline->setAccessibleDescription(
        QStringLiteral("Which application was in front when on %1, one band per machine, "
                       "economized and wasted time marked above it. The numbers are in the "
                       "tables.")
            .arg(day));

    // The applications of the day with most time get their own colour and band; a band is
    // told by its application's key, whatever its name.
    std::map<std::string, std::int64_t> samplesOf;
    double first = 24.0;
    double last = 0.0;
    for (const core::NamedSpan& span : summary.timeline) {
        if (span.kind == core::JournalKind::Window) samplesOf[span.application] += span.samples;
        first = std::min(first, span.startSecond / kSecondsPerHour);
        last = std::max(last, (span.startSecond + span.samples * core::kReportSecondsPerSample) /
                                  kSecondsPerHour);
    }
    std::vector<std::pair<std::int64_t, std::string>> ranked;
    for (const auto& [name, samples] : samplesOf) ranked.emplace_back(-samples, name);
    std::sort(ranked.begin(), ranked.end());
    struct Band {
        QString name;  // as the legend shows it
        QString key;   // the application's, if any
    };
    const QString otherId = QStringLiteral("o");
    const QString away = QStringLiteral("s:Away");
    const QString paused = QStringLiteral("s:Paused");
    const QString privateTime = QStringLiteral("s:Private");
    const QString economized = QStringLiteral("s:Economized");
    const QString wasted = QStringLiteral("s:Wasted");
    std::map<QString, Band> bandOf = {{otherId, {otherApplications(), QString()}},
                                      {away, {QStringLiteral("Away"), QString()}},
                                      {paused, {QStringLiteral("Paused"), QString()}},
                                      {privateTime, {QStringLiteral("Private"), QString()}},
                                      {economized, {QStringLiteral("Economized"), QString()}},
                                      {wasted, {QStringLiteral("Wasted"), QString()}}};
    std::map<std::string, QString> groupOf;
    std::vector<QString> groups;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        const std::string& key = ranked[i].second;
        QString id = otherId;
        if (i < kTimelineApplications) {
            id = QStringLiteral("a:") + QString::fromStdString(key);
            bandOf[id] = {legendName(key), QString::fromStdString(key)};
        }
        groupOf[key] = id;
        if (std::find(groups.begin(), groups.end(), id) == groups.end()) groups.push_back(id);
    }

    // Whole hours around what the day holds.
    const double from = std::floor(first);
    const double to = std::max(from + 1.0, std::ceil(last));
    auto* x = new QValueAxis;
    x->setRange(from, to);
    x->setTickCount(static_cast<int>(std::min(to - from, 12.0)) + 1);
    x->setLabelFormat(QStringLiteral("%.0f:00"));
    x->setTitleText(QStringLiteral("Time of day"));
    auto* y = new QCategoryAxis;
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const auto machines = static_cast<double>(std::max<std::size_t>(summary.machines.size(), 1));
    y->setRange(-0.1, machines * kMachineStep);
    for (std::size_t m = 0; m < summary.machines.size(); ++m) {
        y->append(chartText(QString::fromStdString(summary.machines[m])),
                  static_cast<double>(m) * kMachineStep + kBandHeight / 2);
    }
    y->setGridLineVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    // One series per band and machine; the legend names each once.
    std::map<std::pair<QString, std::uint32_t>, std::vector<std::pair<double, double>>> bands;
    for (const core::NamedSpan& span : summary.timeline) {
        const double start = span.startSecond / kSecondsPerHour;
        const double end =
            (span.startSecond + span.samples * core::kReportSecondsPerSample) / kSecondsPerHour;
        const QString id = span.kind == core::JournalKind::Away      ? away
                           : span.kind == core::JournalKind::Paused  ? paused
                           : span.kind == core::JournalKind::Private ? privateTime
                                                                     : groupOf[span.application];
        bands[{id, span.machine}].emplace_back(start, end);
        if (span.kind != core::JournalKind::Window) continue;
        if (core::CountsAsEconomized(span.sign))
            bands[{economized, span.machine}].emplace_back(start, end);
        if (core::CountsAsWasted(span.sign)) bands[{wasted, span.machine}].emplace_back(start, end);
    }
    groups.push_back(away);
    groups.push_back(paused);
    groups.push_back(privateTime);
    groups.push_back(economized);
    groups.push_back(wasted);
    for (const QString& id : groups) {
        bool named = false;
        for (std::uint32_t m = 0; m < summary.machines.size(); ++m) {
            const auto it = bands.find({id, m});
            if (it == bands.end()) continue;
            const bool sign = id == economized || id == wasted;
            const double base = m * kMachineStep;
            QAreaSeries* series = bandSeries(it->second, base + (sign ? kSignBottom : 0.0),
                                             base + (sign ? kSignTop : kBandHeight), from, to);
            series->setName(bandOf[id].name);
            if (!bandOf[id].key.isEmpty()) series->setProperty(kApplicationKey, bandOf[id].key);
            attach(chart, series, x, y);
            // The legend names each once, whatever the number of machines.
            if (named) {
                for (QLegendMarker* marker : chart->legend()->markers(series))
                    marker->setVisible(false);
            }
            named = true;
        }
    }
    explainLegend(chart);
}

void DaysCharts::showApplications(const core::DaysSummary& summary)
{
    QChart* chart = applications->chart();
    clearChart(chart);
    auto* series = new QStackedBarSeries;
    const auto addSet = [&](const QString& name, const std::vector<std::int64_t>& samples) {
        auto* set = new QBarSet(name);
        for (const std::int64_t s : samples)
            set->append(static_cast<double>(s * core::kReportSecondsPerSample) / kSecondsPerHour);
        series->append(set);
        return set;
    };
    for (std::size_t i = 0; i < summary.topApplications.size(); ++i) {
        const std::string& key = summary.topApplications[i];
        addSet(legendName(key), summary.topSamplesByDay[i])
            ->setProperty(kApplicationKey, QString::fromStdString(key));
    }
    if (std::any_of(summary.otherSamplesByDay.begin(), summary.otherSamplesByDay.end(),
                    [](std::int64_t s) { return s > 0; }))
        addSet(otherApplications(), summary.otherSamplesByDay);
    attachPerDay(chart, series, summary.days);
    explainLegend(chart);
    applications->setAccessibleDescription(
        QStringLiteral("Hours per day of the %1 applications with most time, stacked, from %2 "
                       "to %3. The numbers are in the tables.")
            .arg(summary.topApplications.size())
            .arg(dateText(summary.period.from), dateText(summary.period.to)));
}

void DaysCharts::showSigns(const core::DaysSummary& summary)
{
    QChart* chart = signs->chart();
    clearChart(chart);
    auto* series = new QBarSeries;
    auto* economized = new QBarSet(QStringLiteral("Economized"));
    auto* wasted = new QBarSet(QStringLiteral("Wasted"));
    for (const core::ReportDay& day : summary.days) {
        economized->append(
            static_cast<double>(day.economizedSamples * core::kReportSecondsPerSample) /
            kSecondsPerHour);
        wasted->append(static_cast<double>(day.wastedSamples * core::kReportSecondsPerSample) /
                       kSecondsPerHour);
    }
    series->append(economized);
    series->append(wasted);
    attachPerDay(chart, series, summary.days);
    signs->setAccessibleDescription(
        QStringLiteral("Hours per day economized (rules with points gained) against wasted "
                       "(points lost), from %1 to %2. The numbers are in the tables.")
            .arg(dateText(summary.period.from), dateText(summary.period.to)));
}

void DaysCharts::applyPalette(const QPalette& palette)
{
    const QColor background = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const QColor grid = palette.color(QPalette::Mid);
    for (QChartView* view : {timeline, applications, signs}) {
        QChart* chart = view->chart();
        view->setBackgroundBrush(background);
        chart->setBackgroundBrush(background);
        chart->setPlotAreaBackgroundVisible(false);
        chart->setTitleBrush(text);
        chart->legend()->setLabelColor(text);
        for (QAbstractAxis* axis : chart->axes()) {
            axis->setLabelsColor(text);
            axis->setTitleBrush(text);
            axis->setLinePenColor(text);
            axis->setGridLineColor(grid);
        }
        // One colour per application, the one of the HTML report; the bands of one
        // application on several machines share it.
        const auto colourOf = [&](const QObject* shown, const QString& name) {
            const QString key = keyOf(shown);
            if (!key.isEmpty()) {
                const auto slot = colourSlots_.find(key);
                const std::size_t at =
                    slot != colourSlots_.end()
                        ? slot->second
                        : core::ApplicationColourSlots({{key.toStdString(), 0}})[0];
                return reportColour(core::ApplicationPalette()[at], background);
            }
            if (name == QLatin1String("Economized"))
                return contrastingHue(kEconomizedHue, 0.6, background);
            if (name == QLatin1String("Wasted")) return contrastingHue(kWastedHue, 0.7, background);
            if (name == QLatin1String("Away")) return contrastingHue(0, 0.0, background);
            if (name == QLatin1String("Paused")) return contrastingHue(270, 0.25, background);
            if (name == QLatin1String("Private")) return contrastingHue(300, 0.15, background);
            return reportColour(core::kOtherApplicationsColour, background);
        };
        for (QAbstractSeries* series : chart->series()) {
            if (auto* area = qobject_cast<QAreaSeries*>(series)) {
                const QColor colour = colourOf(area, area->name());
                area->setColor(colour);
                // An outline would run along the band's empty stretches too.
                area->setPen(Qt::NoPen);
            } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
                for (QBarSet* set : bars->barSets()) {
                    const QColor colour = colourOf(set, set->label());
                    set->setColor(colour);
                    set->setBorderColor(colour);
                    set->setLabelColor(text);
                }
            }
        }
    }
}
