// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusLabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

int StatusLabel::textWidth() const
{
    const int before = indent() < 0 ? 0 : indent();
    return std::max(0, contentsRect().width() - before - 2 * margin());
}

QString StatusLabel::elideAtWord(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width) return text;
    const QString ellipsis(QChar(0x2026));
    const QString cut = metrics.elidedText(text, Qt::ElideRight, width);
    QString kept = cut.endsWith(ellipsis) ? cut.chopped(1) : cut;
    // Back to the end of the last word that is whole, unless that leaves too little.
    const qsizetype blank = kept.lastIndexOf(QLatin1Char(' '));
    if (blank > kept.size() / 2 && blank < text.size() && text[blank] == QLatin1Char(' '))
        kept.truncate(blank);
    // Nor a separator of notices before the "…".
    while (kept.endsWith(QLatin1Char(' ')) || kept.endsWith(QChar(0x00B7))) kept.chop(1);
    return kept + ellipsis;
}

QString StatusLabel::shownText() const
{
    return elideAtWord(text(), fontMetrics(), textWidth());
}

QString StatusLabel::pointedText() const
{
    if (shownText() == text()) return QString();
    return whole_.isEmpty() ? text() : whole_;
}

void StatusLabel::paintEvent(QPaintEvent* event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (indent() > 0) room.setLeft(room.left() + indent());
    style()->drawItemText(&painter, room, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                          shown, foregroundRole());
}

bool StatusLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const QString tip = pointedText();
        const auto* help = static_cast<QHelpEvent*>(event);
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // As plain text, whatever it holds.
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip), this);
        }
        return true;
    }
    return QLabel::event(event);
}
