// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A status bar panel of one line and a fixed width. Its text is plain (a window title that
// looks like markup stays as it is), and a text too long for the panel ends at the last word
// that fits, with "…", instead of being cut mid-word; pointing at the panel then shows the
// whole text (or the whole text given, such as several notices a line each). text() and
// readers get the whole text.
class StatusLabel : public QLabel {
    Q_OBJECT
public:
    explicit StatusLabel(QWidget* parent = nullptr);

    // The text shown when pointing at the panel while it shows only part of its text, in
    // place of that text; empty: the text. Kept until set again.
    void setWholeText(const QString& whole) { whole_ = whole; }

    // What the panel shows of its text at its present width.
    QString shownText() const;
    // The tooltip when pointing at the panel (plain text): the whole text while the panel
    // shows only part of it; empty when it shows all.
    QString pointedText() const;

    // The part of `text` that fits `width` in `metrics`, up to the last whole word, with "…".
    static QString elideAtWord(const QString& text, const QFontMetrics& metrics, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int textWidth() const;

    QString whole_;
};
