// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFitRow.h"

#include <QLabel>
#include <algorithm>

namespace {

// The most room kept between two controls once one has pushed the other.
constexpr int kGap = 6;

}  // namespace

TextFitRow::TextFitRow(std::vector<QWidget*> controls) : QObject(controls.front())
{
    int designRight = 0;
    for (QWidget* control : controls) {
        const int gap = placed_.empty() ? 0 : std::clamp(control->x() - designRight, 1, kGap);
        placed_.push_back({control, control->x(), gap});
        designRight = control->geometry().right() + 1;
    }
    fit();
}

bool TextFitRow::holds(const QWidget* control) const
{
    return std::any_of(placed_.begin(), placed_.end(),
                       [control](const Placed& p) { return p.control == control; });
}

int TextFitRow::fit()
{
    int right = 0;
    bool first = true;
    for (const Placed& p : placed_) {
        QWidget* control = p.control;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            const int width = label->sizeHint().width();
            if (width != label->width()) label->resize(width, label->height());
        }
        const int left = first ? p.designLeft : std::max(p.designLeft, right + p.gap);
        if (left != control->x()) control->move(left, control->y());
        right = control->geometry().right() + 1;
        first = false;
    }
    return right;
}
