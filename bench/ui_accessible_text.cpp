// SPDX-License-Identifier: GPL-3.0-or-later
// A screen reader reads a report line by line: one line through the accessible text
// interface must cost the same in a view of a million lines as in one of a hundred. Measured
// for a line in the middle once the view's offsets are known, and for the caret's line at the
// top right after a rebuild, which is what a reader asks after every tick.
#include <QAccessible>

#include <benchmark/benchmark.h>
#include <memory>

#include "widgets/ReportView.h"

namespace {

// Report-like lines made when asked for, as the real views make them.
class GeneratedLines final : public ReportView::Source {
public:
    GeneratedLines(int count, int generation) : count_(count), generation_(generation) {}
    int lineCount() const override { return count_; }
    QString line(int index) const override
    {
        return QStringLiteral(
                   "%1:%2:%3 Issue %4: Something about topic %5 - Browser | "
                   "browser [Last Access: 14:03]")
            .arg(index % 100, 2, 10, QLatin1Char('0'))
            .arg(index % 60, 2, 10, QLatin1Char('0'))
            .arg(generation_ % 60, 2, 10, QLatin1Char('0'))
            .arg(index)
            .arg(index * 7919 % 100003);
    }

private:
    int count_;
    int generation_;
};

QAccessibleTextInterface* textOf(ReportView& view)
{
    return QAccessible::queryAccessibleInterface(&view)->textInterface();
}

void BM_AccessibleLineInTheMiddle(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    ReportView view;
    view.setSource(std::make_shared<GeneratedLines>(lines, 0));
    QAccessibleTextInterface* text = textOf(view);
    int start = 0;
    int end = 0;
    // Where the middle line starts: the first question walks the lines before it once.
    text->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
    const int lineLength = end - start;
    const int middle = lineLength * (lines / 2);
    text->textAtOffset(middle, QAccessible::LineBoundary, &start, &end);
    for (auto _ : state) {
        QString line = text->textAtOffset(middle, QAccessible::LineBoundary, &start, &end);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_AccessibleLineInTheMiddle)->Arg(100)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_AccessibleCaretLineAfterRebuild(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    ReportView view;
    QAccessibleTextInterface* text = textOf(view);
    int generation = 0;
    for (auto _ : state) {
        view.setSource(std::make_shared<GeneratedLines>(lines, ++generation));
        int start = 0;
        int end = 0;
        QString line =
            text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_AccessibleCaretLineAfterRebuild)
    ->Arg(100)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
