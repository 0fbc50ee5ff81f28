// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <vector>

class QWidget;

// Keeps controls of one container tied to its right edge as the container is resized: a
// stretching control keeps its left edge and its distance from the right edge; a control
// that holds right keeps its size and its distance from the right edge. Distances are taken
// from the design places against the container's design width.
class RightEdgeAnchors : public QObject {
    Q_OBJECT
public:
    RightEdgeAnchors(QWidget* container, int designWidth);

    // Call with the control at its design place; it moves with the container's next resize.
    void stretch(QWidget* control);
    void holdRight(QWidget* control);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Anchor {
        QWidget* control;
        int rightGap;
        bool stretches;
    };
    void place(const Anchor& anchor, int containerWidth) const;

    QWidget* container_;
    int designWidth_;
    std::vector<Anchor> anchors_;
};
