// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportViewAccessible.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How many lines a rebuild compares from each end of the old and the new text to find what
// changed, and how many changed lines it sends to readers as text. A bigger change (a new
// order of a long report) is announced without its text, which readers then fetch by line.
constexpr int kChangeScanLines = 2000;

int toInt(qint64 offset)
{
    return static_cast<int>(std::clamp<qint64>(offset, 0, std::numeric_limits<int>::max()));
}

QAccessibleInterface* reportViewFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("ReportView") && object && object->isWidgetType()) {
        return new ReportViewAccessible(static_cast<ReportView*>(object));
    }
    return nullptr;
}

ReportViewAccessible* accessibleOf(ReportView* view)
{
    if (!QAccessible::isActive()) return nullptr;
    return dynamic_cast<ReportViewAccessible*>(QAccessible::queryAccessibleInterface(view));
}

// Lines [from, to) of `source` as they stand in the text: each followed by "\n" when
// `separatorsAfter`, else joined by "\n" and, when `separatorBefore`, led by one.
QString joinedLines(const ReportView::Source& source, int from, int to, bool separatorsAfter,
                    bool separatorBefore)
{
    QString text;
    for (int i = from; i < to; ++i) {
        if (separatorsAfter) {
            text += source.line(i);
            text += QLatin1Char('\n');
        } else {
            if (i > from || separatorBefore) text += QLatin1Char('\n');
            text += source.line(i);
        }
    }
    return text;
}

}  // namespace

// ---- Offsets ----------------------------------------------------------------------------------

void ReportTextOffsets::keepUpToDate()
{
    if (known_ && version_ == view_.contentVersion()) return;
    known_ = true;
    version_ = view_.contentVersion();
    starts_.clear();
    if (view_.lineCount() > 0) starts_.push_back(0);
}

void ReportTextOffsets::reach(int line)
{
    keepUpToDate();
    line = std::min(line, view_.lineCount() - 1);
    while (static_cast<int>(starts_.size()) <= line) {
        const int last = static_cast<int>(starts_.size()) - 1;
        starts_.push_back(starts_.back() + view_.line(last).size() + 1);
    }
}

qint64 ReportTextOffsets::lineStart(int line)
{
    if (view_.lineCount() == 0 || line <= 0) return 0;
    reach(line);
    return starts_[static_cast<std::size_t>(std::min(line, view_.lineCount() - 1))];
}

int ReportTextOffsets::lineAt(qint64 offset)
{
    keepUpToDate();
    const int count = view_.lineCount();
    if (count == 0) return 0;
    while (static_cast<int>(starts_.size()) < count && starts_.back() <= offset) {
        reach(static_cast<int>(starts_.size()));
    }
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return std::max(0, static_cast<int>(after - starts_.begin()) - 1);
}

qint64 ReportTextOffsets::characterCount()
{
    const int count = view_.lineCount();
    if (count == 0) return 0;
    reach(count - 1);
    return starts_.back() + view_.line(count - 1).size();
}

ReportView::Position ReportTextOffsets::positionOf(qint64 offset)
{
    const int line = lineAt(offset);
    const qint64 column = std::clamp<qint64>(offset - lineStart(line), 0, view_.line(line).size());
    return {line, static_cast<int>(column)};
}

// ---- The interface ----------------------------------------------------------------------------

ReportViewAccessible::ReportViewAccessible(ReportView* view)
    : QAccessibleWidget(view, QAccessible::EditableText), offsets_(*view)
{
}

void ReportViewAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(reportViewFactory);
        return true;
    }();
    (void)installed;
}

ReportView* ReportViewAccessible::view() const
{
    return static_cast<ReportView*>(widget());
}

void* ReportViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::Role ReportViewAccessible::role() const
{
    return QAccessible::EditableText;
}

QAccessible::State ReportViewAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.editable = false;
    s.multiLine = true;
    s.selectableText = true;
    s.focusable = true;
    return s;
}

QString ReportViewAccessible::text(QAccessible::Text type) const
{
    return QAccessibleWidget::text(type);
}

// ---- Caret and selection ----

int ReportViewAccessible::cursorPosition() const
{
    return toInt(offsets_.offsetOf(view()->cursorPosition()));
}

void ReportViewAccessible::setCursorPosition(int position)
{
    view()->setCursorPosition(offsets_.positionOf(position));
}

int ReportViewAccessible::selectionCount() const
{
    return view()->hasSelection() ? 1 : 0;
}

void ReportViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !view()->hasSelection()) return;
    *startOffset = toInt(offsets_.offsetOf(view()->selectionStart()));
    *endOffset = toInt(offsets_.offsetOf(view()->selectionEnd()));
}

void ReportViewAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void ReportViewAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0) return;
    const ReportView::Position caret = view()->cursorPosition();
    view()->setSelection(caret, caret);
}

void ReportViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0) return;
    view()->setSelection(offsets_.positionOf(startOffset), offsets_.positionOf(endOffset));
}

// ---- Text ----

int ReportViewAccessible::characterCount() const
{
    return toInt(offsets_.characterCount());
}

QString ReportViewAccessible::text(int startOffset, int endOffset) const
{
    if (endOffset < 0) endOffset = characterCount();
    if (startOffset < 0 || endOffset <= startOffset) return {};
    const ReportView::Position from = offsets_.positionOf(startOffset);
    const ReportView::Position to = offsets_.positionOf(endOffset);
    QString text;
    for (int i = from.line; i <= to.line; ++i) {
        const QString whole = view()->line(i);
        const int first = i == from.line ? from.column : 0;
        if (i != to.line) {
            text += QStringView(whole).mid(first);
            text += QLatin1Char('\n');
        } else {
            text += QStringView(whole).mid(first, to.column - first);
        }
    }
    return text;
}

void ReportViewAccessible::pieceAt(qint64 offset, QAccessible::TextBoundaryType boundary,
                                   qint64* start, qint64* end) const
{
    const int count = view()->lineCount();
    if (count == 0 || boundary == QAccessible::NoBoundary) {
        *start = 0;
        *end = boundary == QAccessible::NoBoundary ? offsets_.characterCount() : 0;
        return;
    }
    const ReportView::Position at = offsets_.positionOf(std::max<qint64>(0, offset));
    const QString line = view()->line(at.line);
    const qint64 lineStart = offsets_.lineStart(at.line);
    const bool lastLine = at.line + 1 == count;
    const qint64 lineEnd = lineStart + line.size() + (lastLine ? 0 : 1);
    if (boundary == QAccessible::LineBoundary || boundary == QAccessible::SentenceBoundary ||
        boundary == QAccessible::ParagraphBoundary) {
        *start = lineStart;
        *end = lineEnd;
        return;
    }
    if (at.column >= line.size()) {
        // On the line break, a piece of its own; at the very end of the text, nothing.
        *start = lineStart + at.column;
        *end = lineEnd;
        return;
    }
    QTextBoundaryFinder finder(boundary == QAccessible::WordBoundary
                                   ? QTextBoundaryFinder::Word
                                   : QTextBoundaryFinder::Grapheme,
                               line);
    finder.setPosition(at.column);
    const qsizetype first = finder.isAtBoundary() ? at.column : finder.toPreviousBoundary();
    finder.setPosition(at.column);
    const qsizetype next = finder.toNextBoundary();
    *start = lineStart + std::max<qsizetype>(0, first);
    *end = lineStart + (next < 0 ? line.size() : next);
}

QString ReportViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const
{
    qint64 start = 0;
    qint64 end = 0;
    pieceAt(offset, boundaryType, &start, &end);
    *startOffset = toInt(start);
    *endOffset = toInt(end);
    return text(*startOffset, *endOffset);
}

QString ReportViewAccessible::textBeforeOffset(int offset,
                                               QAccessible::TextBoundaryType boundaryType,
                                               int* startOffset, int* endOffset) const
{
    qint64 start = 0;
    qint64 end = 0;
    pieceAt(offset, boundaryType, &start, &end);
    if (boundaryType == QAccessible::NoBoundary || start == 0) {
        *startOffset = *endOffset = 0;
        return {};
    }
    return textAtOffset(toInt(start - 1), boundaryType, startOffset, endOffset);
}

QString ReportViewAccessible::textAfterOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int* startOffset, int* endOffset) const
{
    qint64 start = 0;
    qint64 end = 0;
    pieceAt(offset, boundaryType, &start, &end);
    const int count = view()->lineCount();
    const ReportView::Position after = offsets_.positionOf(end);
    const bool atEnd =
        count == 0 || (after.line + 1 == count && after.column >= view()->line(after.line).size());
    if (boundaryType == QAccessible::NoBoundary || atEnd || end <= start) {
        *startOffset = *endOffset = toInt(end);
        return {};
    }
    return textAtOffset(toInt(end), boundaryType, startOffset, endOffset);
}

// ---- Geometry ----

QRect ReportViewAccessible::characterRect(int offset) const
{
    ReportView* v = view();
    const ReportView::Position at = offsets_.positionOf(offset);
    if (v->lineCount() == 0 || at.line < v->firstVisibleLine()) return {};
    const QPointF origin = v->lineOrigin();
    double top = origin.y();
    for (int i = v->firstVisibleLine(); i < at.line; ++i) {
        top += v->lineHeight(i);
        if (top > v->viewport()->height()) return {};
    }
    QTextLayout layout;
    v->layOut(layout, v->line(at.line));
    const QTextLine row = layout.lineForTextPosition(at.column);
    if (!row.isValid()) return {};
    const double x = row.cursorToX(at.column);
    const double next = at.column < layout.text().size() ? row.cursorToX(at.column + 1)
                                                         : x + v->fontMetrics().averageCharWidth();
    const QRect local(static_cast<int>(std::floor(origin.x() + x)),
                      static_cast<int>(std::floor(top + row.y())),
                      std::max(1, static_cast<int>(std::ceil(next - x))),
                      static_cast<int>(std::ceil(row.height())));
    return QRect(v->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int ReportViewAccessible::offsetAtPoint(const QPoint& point) const
{
    ReportView* v = view();
    const QPoint local = v->viewport()->mapFromGlobal(point);
    if (!v->viewport()->rect().contains(local) || v->lineCount() == 0) return -1;
    return toInt(offsets_.offsetOf(v->positionAt(local)));
}

void ReportViewAccessible::scrollToSubstring(int startIndex, int)
{
    view()->ensureVisible(offsets_.positionOf(startIndex));
}

QString ReportViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // Plain text: one run without attributes over the line.
    qint64 start = 0;
    qint64 end = 0;
    pieceAt(offset, QAccessible::LineBoundary, &start, &end);
    *startOffset = toInt(start);
    *endOffset = toInt(end);
    return {};
}

// ---- Events -----------------------------------------------------------------------------------

void ReportViewAccessible::caretMoved(ReportView* view)
{
    ReportViewAccessible* accessible = accessibleOf(view);
    if (!accessible) return;
    QAccessibleTextCursorEvent event(view, accessible->cursorPosition());
    QAccessible::updateAccessibility(&event);
}

void ReportViewAccessible::selectionChanged(ReportView* view)
{
    ReportViewAccessible* accessible = accessibleOf(view);
    if (!accessible) return;
    int start = accessible->cursorPosition();
    int end = start;
    if (view->hasSelection()) accessible->selection(0, &start, &end);
    QAccessibleTextSelectionEvent event(view, start, end);
    event.setCursorPosition(accessible->cursorPosition());
    QAccessible::updateAccessibility(&event);
}

ReportTextChange ReportViewAccessible::changeBetween(const ReportView::Source& previous,
                                                     const ReportView::Source& next)
{
    ReportTextChange change;
    const int oldCount = previous.lineCount();
    const int newCount = next.lineCount();
    int head = 0;
    qint64 headChars = 0;
    int tail = 0;
    ReportView::Source::Change known;
    if (next.changeFrom(previous, &known)) {
        // The source says where the change is: only the lines above it are measured, and
        // only when it is near enough to the top to be sent as text.
        if (known.first == known.end && known.first == known.previousEnd) return change;
        change.changed = true;
        if (known.first > kChangeScanLines || known.previousEnd - known.first > kChangeScanLines ||
            known.end - known.first > kChangeScanLines) {
            change.withText = false;
            return change;
        }
        head = known.first;
        for (int i = 0; i < head; ++i) headChars += previous.line(i).size() + 1;
        tail = newCount - known.end;
    } else {
        // The unchanged lines at the top (with the offset after them) and at the bottom.
        while (head < oldCount && head < newCount && head < kChangeScanLines) {
            const QString line = previous.line(head);
            if (line != next.line(head)) break;
            headChars += line.size() + 1;
            ++head;
        }
        if (head == oldCount && head == newCount) return change;
        change.changed = true;
        while (tail < oldCount - head && tail < newCount - head && tail < kChangeScanLines &&
               previous.line(oldCount - 1 - tail) == next.line(newCount - 1 - tail)) {
            ++tail;
        }
    }
    const int oldEnd = oldCount - tail;
    const int newEnd = newCount - tail;
    if (oldEnd - head > kChangeScanLines || newEnd - head > kChangeScanLines) {
        change.withText = false;
        return change;
    }
    // With unchanged lines below, each changed line takes its own line break along; at the
    // end of the text the break before the change goes instead.
    const bool atEnd = tail == 0 && head > 0;
    change.removed = joinedLines(previous, head, oldEnd, tail > 0, atEnd);
    change.inserted = joinedLines(next, head, newEnd, tail > 0, atEnd);
    change.position = toInt(atEnd ? headChars - 1 : headChars);
    return change;
}

void ReportViewAccessible::textReplaced(ReportView* view, const ReportView::Source& previous)
{
    if (!accessibleOf(view)) return;
    const ReportTextChange change = changeBetween(previous, view->source());
    if (!change.changed) return;
    if (!change.withText) {
        QAccessibleEvent event(view, QAccessible::VisibleDataChanged);
        QAccessible::updateAccessibility(&event);
        return;
    }
    QAccessibleTextUpdateEvent event(view, change.position, change.removed, change.inserted);
    QAccessible::updateAccessibility(&event);
}
