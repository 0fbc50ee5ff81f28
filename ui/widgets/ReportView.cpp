// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportView.h"

#include "ReportViewAccessible.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The blank around the text, as QPlainTextEdit's document margin.
constexpr int kMargin = 4;
// Line heights remembered for the wrapped view: a few pages' worth.
constexpr qsizetype kMostHeights = 4096;

class NoLines final : public ReportView::Source {
public:
    int lineCount() const override { return 0; }
    QString line(int) const override { return {}; }
};

class LineList final : public ReportView::Source {
public:
    explicit LineList(const std::vector<std::u16string>& lines)
    {
        lines_.reserve(static_cast<qsizetype>(lines.size()));
        for (const auto& line : lines) {
            lines_.push_back(QString::fromStdU16String(line));
            if (longest_ < 0 || line.size() > static_cast<std::size_t>(lines_[longest_].size())) {
                longest_ = static_cast<int>(lines_.size() - 1);
            }
        }
    }
    int lineCount() const override { return static_cast<int>(lines_.size()); }
    QString line(int index) const override { return lines_.value(index); }
    int longestLine() const override { return longest_; }

private:
    QStringList lines_;
    int longest_ = -1;
};

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark();
}

}  // namespace

ReportView::ReportView(QWidget* parent)
    : QAbstractScrollArea(parent), source_(std::make_shared<NoLines>())
{
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(1);
    updateScrollBars();
    ReportViewAccessible::install();
}

ReportView::~ReportView() = default;

// ---- Content -------------------------------------------------------------------------------

void ReportView::setSource(std::shared_ptr<const Source> source)
{
    const Position anchorBefore = anchor_;
    const Position cursorBefore = cursor_;
    const int topBefore = firstVisibleLine();
    const int leftBefore = horizontalScrollBar()->value();
    const std::shared_ptr<const Source> previous = std::move(source_);
    source_ = source ? std::move(source) : std::make_shared<NoLines>();
    ++contentVersion_;
    // A refresh that leaves most lines in sight as they were repaints only the rows that
    // changed; the widest line seen is then kept, as the rows not repainted still show it.
    const bool rowsOnly = !wraps() && previous && isVisible();
    if (!rowsOnly) widestSeen_ = 0;
    anchor_ = clamped(anchor_);
    cursor_ = clamped(cursor_);
    // Sizing the scroll ranges lays out lines; a view out of sight (a hidden window, another
    // page) does it when it is shown.
    if (isVisible()) {
        updateScrollBars();
    } else {
        scrollBarsStale_ = true;
    }
    if (rowsOnly && anchor_ == anchorBefore && cursor_ == cursorBefore &&
        firstVisibleLine() == topBefore && horizontalScrollBar()->value() == leftBefore) {
        updateChangedRows(*previous);
    } else {
        viewport()->update();
    }
    ReportViewAccessible::textReplaced(this, *previous);
    noteSelectionChange(anchorBefore, cursorBefore);
}

void ReportView::updateChangedRows(const Source& previous)
{
    const int row = rowHeight();
    const int first = firstVisibleLine();
    const int oldCount = previous.lineCount();
    const int newCount = lineCount();
    for (int top = kMargin, i = first; top < viewport()->height(); top += row, ++i) {
        if (i >= oldCount && i >= newCount) break;
        if (i < oldCount && i < newCount && previous.line(i) == source_->line(i)) continue;
        viewport()->update(QRect(0, top, viewport()->width(), row));
    }
}

void ReportView::setLines(const std::vector<std::u16string>& lines)
{
    setSource(std::make_shared<LineList>(lines));
}

void ReportView::clearLines()
{
    setSource(nullptr);
}

int ReportView::lineCount() const
{
    return source_->lineCount();
}

QString ReportView::line(int index) const
{
    if (index < 0 || index >= lineCount()) return {};
    return source_->line(index);
}

QString ReportView::toPlainText() const
{
    QString text;
    for (int i = 0; i < lineCount(); ++i) {
        if (i) text += QLatin1Char('\n');
        text += source_->line(i);
    }
    return text;
}

// ---- Selection -----------------------------------------------------------------------------

ReportView::Position ReportView::clamped(Position p) const
{
    const int count = lineCount();
    if (count == 0) return {};
    p.line = std::clamp(p.line, 0, count - 1);
    p.column = std::clamp(p.column, 0, static_cast<int>(source_->line(p.line).size()));
    return p;
}

void ReportView::setSelection(Position anchor, Position cursor)
{
    const Position anchorBefore = anchor_;
    const Position cursorBefore = cursor_;
    anchor_ = clamped(anchor);
    cursor_ = clamped(cursor);
    preferredColumn_ = -1;
    viewport()->update();
    noteSelectionChange(anchorBefore, cursorBefore);
}

QString ReportView::selectedText() const
{
    if (!hasSelection()) return {};
    const Position start = selectionStart();
    const Position end = selectionEnd();
    QString text;
    for (int i = start.line; i <= end.line; ++i) {
        const QString whole = source_->line(i);
        const int from = i == start.line ? start.column : 0;
        const int to = i == end.line ? end.column : static_cast<int>(whole.size());
        text += whole.mid(from, to - from);
        if (i != end.line) text += QLatin1Char('\n');
    }
    return text;
}

void ReportView::copy() const
{
    if (hasSelection()) QGuiApplication::clipboard()->setText(selectedText());
}

void ReportView::selectAll()
{
    const int count = lineCount();
    if (count == 0) return;
    setSelection({0, 0}, {count - 1, static_cast<int>(source_->line(count - 1).size())});
}

void ReportView::noteSelectionChange(Position anchorBefore, Position cursorBefore)
{
    const bool hadSelection = anchorBefore != cursorBefore;
    emit selectionChanged();
    if (hadSelection != hasSelection()) emit copyAvailable(hasSelection());
    if (cursor_ != cursorBefore) {
        emit cursorPositionChanged();
        ReportViewAccessible::caretMoved(this);
    }
    if ((hadSelection || hasSelection()) && (anchor_ != anchorBefore || cursor_ != cursorBefore)) {
        ReportViewAccessible::selectionChanged(this);
    }
}

void ReportView::moveCursorTo(Position p, bool keepAnchor)
{
    const Position anchorBefore = anchor_;
    const Position cursorBefore = cursor_;
    cursor_ = clamped(p);
    if (!keepAnchor) anchor_ = cursor_;
    preferredColumn_ = -1;
    viewport()->update();
    noteSelectionChange(anchorBefore, cursorBefore);
}

void ReportView::setCursorPosition(Position p, bool keepAnchor)
{
    preferredColumn_ = -1;
    moveCursorTo(p, keepAnchor);
    ensureVisible(cursor_);
}

void ReportView::ensureVisible(Position p)
{
    const int count = lineCount();
    if (count == 0) return;
    p = clamped(p);
    QScrollBar* vertical = verticalScrollBar();
    const int available = std::max(1, viewport()->height() - 2 * kMargin);
    const int first = vertical->value();
    int top = first;
    if (p.line < first) {
        top = p.line;
    } else {
        // Is the line whole in sight from the present top? The walk stops after a page.
        int used = 0;
        for (int i = first; i <= p.line && used <= available; ++i) used += lineHeight(i);
        if (used > available) {
            top = p.line;
            used = lineHeight(top);
            while (top > 0 && used + lineHeight(top - 1) <= available) used += lineHeight(--top);
        }
    }
    vertical->setValue(top);

    if (wraps()) return;
    QTextLayout layout;
    layOut(layout, source_->line(p.line));
    const QTextLine row = layout.lineAt(0);
    const int lineWidth = static_cast<int>(std::ceil(row.naturalTextWidth()));
    if (lineWidth > widestSeen_) {
        widestSeen_ = lineWidth;
        updateScrollBars();
    }
    QScrollBar* horizontal = horizontalScrollBar();
    const int x = static_cast<int>(row.cursorToX(p.column));
    const int width = std::max(1, viewport()->width() - 2 * kMargin);
    if (x < horizontal->value()) {
        horizontal->setValue(x);
    } else if (x >= horizontal->value() + width) {
        horizontal->setValue(x - width + 2);
    }
}

// ---- Geometry ------------------------------------------------------------------------------

int ReportView::rowHeight() const
{
    return std::max(1, fontMetrics().lineSpacing());
}

int ReportView::textWidth() const
{
    return std::max(1, viewport()->width() - 2 * kMargin);
}

int ReportView::layOut(QTextLayout& layout, const QString& text) const
{
    layout.setText(text);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(wraps() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const int row = rowHeight();
    int height = 0;
    layout.beginLayout();
    for (QTextLine textLine = layout.createLine(); textLine.isValid();
         textLine = layout.createLine()) {
        if (wraps()) {
            textLine.setLineWidth(textWidth());
        } else {
            textLine.setNumColumns(std::numeric_limits<int>::max() / 2);
        }
        textLine.setPosition(QPointF(0, height));
        height += row;
    }
    layout.endLayout();
    return std::max(height, row);
}

int ReportView::lineHeight(int index) const
{
    if (!wraps()) return rowHeight();
    // Heights are remembered by text at one width, so that a refresh which leaves the last
    // page's lines as they were does not lay them out again to size the scroll range.
    if (heightsWidth_ != textWidth() || heights_.size() > kMostHeights) {
        heights_.clear();
        heightsWidth_ = textWidth();
    }
    const QString text = source_->line(index);
    const auto known = heights_.constFind(text);
    if (known != heights_.constEnd()) return *known;
    QTextLayout layout;
    const int height = layOut(layout, text);
    heights_.insert(text, height);
    return height;
}

QPointF ReportView::lineOrigin() const
{
    return QPointF(kMargin - horizontalScrollBar()->value(), kMargin);
}

int ReportView::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

void ReportView::setLineWrapMode(QPlainTextEdit::LineWrapMode mode)
{
    wrapMode_ = mode;
    updateScrollBars();
    viewport()->update();
}

QPlainTextEdit::LineWrapMode ReportView::lineWrapMode() const
{
    return wrapMode_;
}

void ReportView::updateScrollBars()
{
    const int count = lineCount();
    const int available = std::max(0, viewport()->height() - 2 * kMargin);
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();

    int lastTop = 0;
    int page = 1;
    if (!wraps()) {
        page = std::max(1, available / rowHeight());
        lastTop = std::max(0, count - page);
    } else {
        // The top line of the last page: walk back from the end while the lines still fit.
        int used = 0;
        lastTop = count;
        while (lastTop > 0) {
            const int height = lineHeight(lastTop - 1);
            if (used + height > available && lastTop < count) break;
            used += height;
            --lastTop;
        }
        page = std::max(1, count - lastTop);
    }
    vertical->setPageStep(page);
    vertical->setRange(0, lastTop);

    if (wraps()) {
        horizontal->setRange(0, 0);
        return;
    }
    int widest = widestSeen_;
    const int longest = source_->longestLine();
    if (longest >= 0 && longest < count) {
        const QString text = source_->line(longest);
        if (text != longestText_ || longestFont_ != font()) {
            QTextLayout layout;
            layOut(layout, text);
            longestText_ = text;
            longestFont_ = font();
            longestWidth_ = static_cast<int>(std::ceil(layout.lineAt(0).naturalTextWidth()));
        }
        widest = std::max(widest, longestWidth_);
    }
    widestSeen_ = widest;
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
    horizontal->setRange(0, std::max(0, widest + 2 * kMargin - viewport()->width()));
}

ReportView::Position ReportView::positionAt(const QPoint& point) const
{
    const int count = lineCount();
    if (count == 0) return {};
    const QPointF origin = lineOrigin();
    const int first = firstVisibleLine();
    const double x = point.x() - origin.x();
    auto columnIn = [&](const QString& text, double y) {
        QTextLayout layout;
        layOut(layout, text);
        for (int r = 0; r < layout.lineCount(); ++r) {
            const QTextLine row = layout.lineAt(r);
            if (y < row.y() + row.height() || r == layout.lineCount() - 1) {
                return row.xToCursor(x);
            }
        }
        return 0;
    };
    if (point.y() < origin.y()) {
        // Above the text: the line before the first in sight, for dragging upwards.
        const int index = std::max(0, first - (point.y() < 0 ? 1 : 0));
        return {index, columnIn(source_->line(index), 0)};
    }
    double top = origin.y();
    for (int i = first; i < count; ++i) {
        const QString text = source_->line(i);
        QTextLayout layout;
        const int height = layOut(layout, text);
        if (point.y() < top + height) return {i, columnIn(text, point.y() - top)};
        top += height;
        if (top > viewport()->height()) {
            // Below the view: the line after the last one in sight.
            const int next = std::min(count - 1, i + 1);
            return {next, columnIn(source_->line(next), 0)};
        }
    }
    return {count - 1, static_cast<int>(source_->line(count - 1).size())};
}

// ---- Painting ------------------------------------------------------------------------------

void ReportView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const int count = lineCount();
    const QPointF origin = lineOrigin();
    const Position start = selectionStart();
    const Position end = selectionEnd();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat selected;
    selected.setBackground(palette().brush(group, QPalette::Highlight));
    selected.setForeground(palette().brush(group, QPalette::HighlightedText));
    painter.setPen(palette().color(QPalette::Text));

    double top = origin.y();
    for (int i = firstVisibleLine(); i < count && top < viewport()->height(); ++i) {
        if (!wraps() && !event->region().intersects(
                            QRect(0, static_cast<int>(top), viewport()->width(), rowHeight()))) {
            // A row outside the repainted part: not laid out at all.
            top += rowHeight();
            continue;
        }
        const QString text = source_->line(i);
        QTextLayout layout;
        const int height = layOut(layout, text);
        QList<QTextLayout::FormatRange> selections;
        if (hasSelection() && i >= start.line && i <= end.line) {
            const int from = i == start.line ? start.column : 0;
            // A selected line break shows as one blank at the end of its line.
            const int to = i == end.line ? end.column : static_cast<int>(text.size()) + 1;
            selections.append({from, to - from, selected});
            if (i != end.line && to > text.size()) {
                const QTextLine last = layout.lineAt(layout.lineCount() - 1);
                const QRectF gap(origin.x() + last.naturalTextWidth(), top + last.y(),
                                 fontMetrics().horizontalAdvance(QLatin1Char(' ')), last.height());
                painter.fillRect(gap, selected.background());
            }
        }
        layout.draw(&painter, QPointF(origin.x(), top), selections);
        if (i == cursor_.line && hasFocus()) {
            layout.drawCursor(&painter, QPointF(origin.x(), top), cursor_.column, 1);
        }
        if (!wraps()) {
            const int width = static_cast<int>(std::ceil(layout.lineAt(0).naturalTextWidth()));
            if (width > widestSeen_) {
                widestSeen_ = width;
                widthGrew_ = true;
            }
        }
        top += height;
    }
    if (widthGrew_) {
        // A line wider than any measured so far came into sight: widen the scroll range
        // once painting is over.
        widthGrew_ = false;
        QTimer::singleShot(0, this, [this] { updateScrollBars(); });
    }
}

void ReportView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    if (scrollBarsStale_) {
        scrollBarsStale_ = false;
        updateScrollBars();
    }
}

void ReportView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ReportView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        widestSeen_ = 0;
        heights_.clear();
        updateScrollBars();
        viewport()->update();
    }
}

void ReportView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ReportView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void ReportView::scrollContentsBy(int, int)
{
    viewport()->update();
}

// ---- Keyboard and mouse --------------------------------------------------------------------

void ReportView::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool vertical = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                          event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
    if (vertical && preferredColumn_ < 0) preferredColumn_ = cursor_.column;
    const Position target = caretTarget(event->key(), ctrl);
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        // The page turns with the caret, as in an editor.
        verticalScrollBar()->triggerAction(event->key() == Qt::Key_PageUp
                                               ? QAbstractSlider::SliderPageStepSub
                                               : QAbstractSlider::SliderPageStepAdd);
    }
    const int keepColumn = preferredColumn_;
    moveCursorTo(target, shift);
    preferredColumn_ = vertical ? keepColumn : -1;
    ensureVisible(cursor_);
}

ReportView::Position ReportView::caretTarget(int key, bool ctrl)
{
    const int count = lineCount();
    if (count == 0) return {};
    const Position at = clamped(cursor_);
    const QString text = source_->line(at.line);
    const int length = static_cast<int>(text.size());
    auto onLine = [this](int index, int column) { return clamped({index, column}); };
    const int page = std::max(1, verticalScrollBar()->pageStep());
    switch (key) {
        case Qt::Key_Up:
            return onLine(std::max(0, at.line - 1), preferredColumn_);
        case Qt::Key_Down:
            return onLine(std::min(count - 1, at.line + 1), preferredColumn_);
        case Qt::Key_PageUp:
            return onLine(std::max(0, at.line - page), preferredColumn_);
        case Qt::Key_PageDown:
            return onLine(std::min(count - 1, at.line + page), preferredColumn_);
        case Qt::Key_Home:
            return ctrl ? Position{0, 0} : Position{at.line, 0};
        case Qt::Key_End:
            return ctrl ? onLine(count - 1, std::numeric_limits<int>::max())
                        : Position{at.line, length};
        case Qt::Key_Left: {
            if (at.column == 0) {
                return at.line > 0 ? onLine(at.line - 1, std::numeric_limits<int>::max()) : at;
            }
            QTextBoundaryFinder finder(
                ctrl ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Grapheme, text);
            finder.setPosition(at.column);
            int column = static_cast<int>(finder.toPreviousBoundary());
            // A word move skips the blanks and stops at the start of the word before.
            while (ctrl && column > 0 &&
                   !finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem)) {
                column = static_cast<int>(finder.toPreviousBoundary());
            }
            return {at.line, std::max(0, column)};
        }
        case Qt::Key_Right: {
            if (at.column >= length) return at.line + 1 < count ? Position{at.line + 1, 0} : at;
            QTextBoundaryFinder finder(
                ctrl ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Grapheme, text);
            finder.setPosition(at.column);
            int column = static_cast<int>(finder.toNextBoundary());
            while (ctrl && column >= 0 && column < length &&
                   !finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem)) {
                column = static_cast<int>(finder.toNextBoundary());
            }
            return {at.line, column < 0 ? length : column};
        }
        default:
            return at;
    }
}

void ReportView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    lastDragPoint_ = event->position().toPoint();
    moveCursorTo(positionAt(lastDragPoint_), event->modifiers() & Qt::ShiftModifier);
}

void ReportView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) return;
    lastDragPoint_ = event->position().toPoint();
    moveCursorTo(positionAt(lastDragPoint_), true);
    const bool outside = !viewport()->rect().contains(lastDragPoint_);
    if (outside && !autoScroll_.isActive()) autoScroll_.start(50, this);
    if (!outside) autoScroll_.stop();
}

void ReportView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    dragging_ = false;
    autoScroll_.stop();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection()) {
        clipboard->setText(selectedText(), QClipboard::Selection);
    }
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const Position at = positionAt(event->position().toPoint());
    const QString text = line(at.line);
    int from = std::min(at.column, static_cast<int>(text.size()));
    int to = from;
    if (to < text.size() && isWordCharacter(text[to])) {
        while (from > 0 && isWordCharacter(text[from - 1])) --from;
        while (to < text.size() && isWordCharacter(text[to])) ++to;
    } else if (to < text.size()) {
        ++to;
    }
    setSelection({at.line, from}, {at.line, to});
}

void ReportView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != autoScroll_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    const QRect inside = viewport()->rect();
    if (lastDragPoint_.y() < inside.top()) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (lastDragPoint_.y() > inside.bottom()) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    if (lastDragPoint_.x() < inside.left()) {
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (lastDragPoint_.x() > inside.right()) {
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    moveCursorTo(positionAt(lastDragPoint_), true);
}
