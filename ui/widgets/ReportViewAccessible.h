// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>
#include <QString>
#include <cstdint>
#include <vector>

#include "ReportView.h"

// Where each line of a report view starts in its text (the lines joined by "\n"), found only
// as far as a question reaches: an offset on line k costs the lengths of lines 0..k once per
// content, and then a binary search. Only the whole character count walks every line, and
// only when asked for. Starts over when the view's content changes.
class ReportTextOffsets {
public:
    explicit ReportTextOffsets(const ReportView& view) : view_(view) {}

    // The offset of the first character of line `line` (0 <= line < lineCount()).
    qint64 lineStart(int line);
    // The line holding `offset`; an offset at the end of a line, on its "\n", belongs to it.
    // Offsets past the end give the last line; with no lines, 0.
    int lineAt(qint64 offset);
    qint64 characterCount();

    qint64 offsetOf(ReportView::Position p) { return lineStart(p.line) + p.column; }
    ReportView::Position positionOf(qint64 offset);

private:
    void keepUpToDate();
    // Makes starts_ reach line `line`.
    void reach(int line);

    const ReportView& view_;
    std::uint64_t version_ = 0;
    bool known_ = false;
    std::vector<qint64> starts_;
};

// What a rebuild changed in a view's text, as readers are told of it.
struct ReportTextChange {
    bool changed = false;
    // False when the change is too big to send as text: readers are only told that the
    // content changed, and read what they need by line.
    bool withText = true;
    int position = 0;
    QString removed;
    QString inserted;
};

// What a screen reader sees of a report view: a read-only multi-line text, with the caret and
// the selection, read by character, word and line straight from the view's source. The
// whole text is only made when a reader asks for it.
class ReportViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReportViewAccessible(ReportView* view);

    // Installs the factory that gives every report view this interface (once per program).
    static void install();
    // The view tells readers of its changes; each does nothing while no reader listens.
    static void caretMoved(ReportView* view);
    static void selectionChanged(ReportView* view);
    static void textReplaced(ReportView* view, const ReportView::Source& previous);
    // Compares a bounded number of lines from each end of the two texts.
    static ReportTextChange changeBetween(const ReportView::Source& previous,
                                          const ReportView::Source& next);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    ReportView* view() const;
    // The piece of text of kind `boundary` around `offset`: [start, end) in *start, *end.
    void pieceAt(qint64 offset, QAccessible::TextBoundaryType boundary, qint64* start,
                 qint64* end) const;

    mutable ReportTextOffsets offsets_;
};
