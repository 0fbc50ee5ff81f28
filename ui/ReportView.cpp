// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportView.h"

#include <QTextBlock>

ReportView::ReportView(QWidget* parent) : QPlainTextEdit(parent) {}

void ReportView::setLines(const std::vector<std::u16string>& lines)
{
    QString text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) text += QLatin1Char('\n');
        text += QString::fromStdU16String(lines[i]);
    }
    setUpdatesEnabled(false);
    setPlainText(text);
    setUpdatesEnabled(true);
}

void ReportView::clearLines()
{
    clear();
}

int ReportView::lineCount() const
{
    return document()->isEmpty() ? 0 : document()->blockCount();
}

QString ReportView::line(int index) const
{
    return document()->findBlockByNumber(index).text();
}
