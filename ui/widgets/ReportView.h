// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QHash>
#include <QPlainTextEdit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QTextLayout;

// A report view: a scrolling plain-text view of report lines. It draws only the lines in
// sight and asks its source for nothing else, so refilling a view of a million lines costs
// what refilling one of ten does. The user scrolls, selects (mouse drag, Shift+click,
// double-click for a word, Ctrl+A) and copies (Ctrl+C) exactly the lines shown; the text
// is read-only. A caret moves with the arrow keys, Home/End, Ctrl+Home/Ctrl+End and
// PageUp/PageDown, Shift extending the selection, and screen readers read the text through
// ReportViewAccessible. The vertical scroll bar counts lines, as QPlainTextEdit's does.
class ReportView : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ isReadOnly)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
public:
    // Where the lines come from. Asked only for the lines in sight, for line(), and for the
    // selected lines when copying; it must give the same lines for as long as it is set.
    class Source {
    public:
        virtual ~Source() = default;
        virtual int lineCount() const = 0;
        virtual QString line(int index) const = 0;
        // A line with the most characters (sizes the horizontal scroll range), or -1.
        virtual int longestLine() const { return -1; }
        // Where this content differs from `previous`, the content it replaced, when the
        // source knows it without comparing lines: lines [first, previousEnd) of `previous`
        // became lines [first, end) here. False when only a comparison can tell.
        struct Change {
            int first = 0;
            int previousEnd = 0;
            int end = 0;
        };
        virtual bool changeFrom(const Source& /*previous*/, Change* /*change*/) const
        {
            return false;
        }
    };

    // A place in the text: a line and a column (UTF-16 code units) within it.
    struct Position {
        int line = 0;
        int column = 0;
        friend bool operator==(const Position&, const Position&) = default;
        friend auto operator<=>(const Position&, const Position&) = default;
    };

    explicit ReportView(QWidget* parent = nullptr);
    ~ReportView() override;

    // Replaces the whole content, repainting once. The scroll position and the selection
    // stay where they were, as far as the new content reaches.
    void setSource(std::shared_ptr<const Source> source);
    void setLines(const std::vector<std::u16string>& lines);
    void clearLines();

    // The lines as the user sees them now.
    const Source& source() const { return *source_; }
    int lineCount() const;
    QString line(int index) const;
    // All lines joined by "\n".
    QString toPlainText() const;

    // Grows by one at every setSource, so that what was worked out from the lines can tell
    // when it is out of date.
    std::uint64_t contentVersion() const { return contentVersion_; }

    // The caret: the moving end of the selection.
    Position cursorPosition() const { return cursor_; }
    // Moves the caret to `p` (kept within the text), extending the selection when
    // `keepAnchor`, and scrolls it into sight.
    void setCursorPosition(Position p, bool keepAnchor = false);
    // Scrolls as little as needed to bring `p` into sight.
    void ensureVisible(Position p);

    bool hasSelection() const { return anchor_ != cursor_; }
    Position selectionStart() const { return std::min(anchor_, cursor_); }
    Position selectionEnd() const { return std::max(anchor_, cursor_); }
    // Selects from `anchor` to `cursor`, each kept within the text.
    void setSelection(Position anchor, Position cursor);
    QString selectedText() const;
    // The index of the top line in sight.
    int firstVisibleLine() const;
    bool isReadOnly() const { return true; }

    // NoWrap keeps every line on one row (with a horizontal scroll range); WidgetWidth wraps
    // long lines at the view's width. Wrapping is the default, as for QPlainTextEdit.
    void setLineWrapMode(QPlainTextEdit::LineWrapMode mode);
    QPlainTextEdit::LineWrapMode lineWrapMode() const;

public slots:
    void copy() const;
    void selectAll();

signals:
    void copyAvailable(bool available);
    void selectionChanged();
    void cursorPositionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    friend class ReportViewAccessible;

    bool wraps() const { return wrapMode_ != QPlainTextEdit::NoWrap; }
    int rowHeight() const;
    int textWidth() const;
    // Lays out `text` at the view's width (wrapping) or on one row; returns its height.
    int layOut(QTextLayout& layout, const QString& text) const;
    int lineHeight(int index) const;
    QPointF lineOrigin() const;
    Position positionAt(const QPoint& point) const;
    Position clamped(Position p) const;
    void moveCursorTo(Position p, bool keepAnchor);
    void updateScrollBars();
    // Tells the signals and the accessibility layer what changed since anchor and caret were
    // at `anchorBefore` and `cursorBefore`.
    void noteSelectionChange(Position anchorBefore, Position cursorBefore);
    // Where a caret key takes the caret; `key` is one of the caret keys, else the caret.
    Position caretTarget(int key, bool ctrl);
    // Repaints the rows in sight whose text differs from `previous`'s.
    void updateChangedRows(const Source& previous);

    std::shared_ptr<const Source> source_;
    QPlainTextEdit::LineWrapMode wrapMode_ = QPlainTextEdit::WidgetWidth;
    Position anchor_;
    Position cursor_;
    // The column Up, Down, PageUp and PageDown aim for, so that a short line passed on the way
    // does not pull the caret to the left; -1 when the caret last moved otherwise.
    int preferredColumn_ = -1;
    std::uint64_t contentVersion_ = 0;
    bool dragging_ = false;
    QPoint lastDragPoint_;
    QBasicTimer autoScroll_;
    bool scrollBarsStale_ = false;  // content changed while out of sight
    mutable int widestSeen_ = 0;
    mutable bool widthGrew_ = false;
    // The longest line's width, measured once while its text stays the same.
    QString longestText_;
    QFont longestFont_;
    int longestWidth_ = 0;
    // Heights of wrapped lines by text, at the text width heightsWidth_.
    mutable QHash<QString, int> heights_;
    mutable int heightsWidth_ = -1;
};
