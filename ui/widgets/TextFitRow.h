// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <vector>

class QWidget;

// A row of controls at their design places in one container, some of them labels whose text
// changes (the times and totals). Each label is as wide as its text, however many hour
// digits it has; each control keeps its design place while the control before it leaves
// room, and otherwise moves right to just past it.
class TextFitRow : public QObject {
public:
    // `controls` left to right, each at its design place; the row belongs to the first one.
    explicit TextFitRow(std::vector<QWidget*> controls);

    bool holds(const QWidget* control) const;
    // Lays the row out again for its current texts; returns its right edge.
    int fit();

private:
    struct Placed {
        QWidget* control;
        int designLeft;
        // The room to the control before it at the design texts, which a push keeps.
        int gap;
    };
    std::vector<Placed> placed_;
};
