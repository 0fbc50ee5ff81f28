// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <string>
#include <vector>

// A report view: a scrolling plain-text view of report lines that the user can select, copy
// and even edit until the next refill.
class ReportView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ReportView(QWidget* parent = nullptr);

    // Replaces the whole content with `lines`, repainting once.
    void setLines(const std::vector<std::u16string>& lines);
    void clearLines();
    // The lines as the user sees them now.
    int lineCount() const;
    QString line(int index) const;
};
