// SPDX-License-Identifier: GPL-3.0-or-later
#include "RightEdgeAnchors.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

RightEdgeAnchors::RightEdgeAnchors(QWidget* container, int designWidth)
    : QObject(container), container_(container), designWidth_(designWidth)
{
    container->installEventFilter(this);
}

void RightEdgeAnchors::stretch(QWidget* control)
{
    anchors_.push_back({control, designWidth_ - control->geometry().right() - 1, true});
}

void RightEdgeAnchors::holdRight(QWidget* control)
{
    anchors_.push_back({control, designWidth_ - control->geometry().right() - 1, false});
}

bool RightEdgeAnchors::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == container_ && event->type() == QEvent::Resize) {
        for (const Anchor& anchor : anchors_) place(anchor, container_->width());
    }
    return QObject::eventFilter(watched, event);
}

void RightEdgeAnchors::place(const Anchor& anchor, int containerWidth) const
{
    QWidget* control = anchor.control;
    const int right = containerWidth - anchor.rightGap;  // one past the control's last column
    if (anchor.stretches) {
        control->resize(std::max(0, right - control->x()), control->height());
    } else {
        control->move(right - control->width(), control->y());
    }
}
