// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <vector>

class QAction;
class QWidget;

// The six standard edit actions (Undo, Cut, Copy, Paste, Delete, Select All) acting on the
// text control that has the focus in one window, each enabled only where it applies there:
// Undo when there is something to undo, Cut and Delete on a selection that may be changed,
// Copy on a selection, Paste when the control may be changed and the clipboard holds text,
// Select All when there is text.
//
// Line edits, spin boxes and plain or rich text edits are known by kind; any other control
// that offers the slots copy() and selectAll() (a report view, whatever its base class) is
// driven through its meta-object: its "readOnly" and "hasSelectedText" (or "hasSelection")
// properties, the slots cut(), paste(), undo() and del() where it has them, and its
// copyAvailable(bool) and undoAvailable(bool) signals. Without a "readOnly" property it is
// taken as read-only.
class StandardEditActions : public QObject {
    Q_OBJECT
public:
    struct Actions {
        QAction* undo;
        QAction* cut;
        QAction* copy;
        QAction* paste;
        QAction* del;
        QAction* selectAll;
    };
    StandardEditActions(QWidget* window, const Actions& actions);

    // The control the actions act on; null when the focus is on no text control.
    QWidget* target() const { return target_; }
    // Makes `control` the target when it is a text control (for a popup menu opened on it).
    void setTarget(QWidget* control);
    // The text control that `widget` stands for, or null.
    static QWidget* textControlOf(QWidget* widget);

public slots:
    void updateEnabled();

private slots:
    void onCopyAvailable(bool available);
    void onUndoAvailable(bool available);

private:
    struct State {
        bool readOnly = true;
        bool hasSelection = false;
        bool canUndo = false;
        bool hasText = false;
    };
    State stateOf(QWidget* control) const;
    void onFocusChanged(QWidget* previous, QWidget* now);
    void watch(QWidget* control);
    void trigger(const char* slot);
    void deleteSelection();

    QWidget* window_;
    Actions actions_;
    QPointer<QWidget> target_;
    std::vector<QMetaObject::Connection> targetConnections_;
    // What a meta-object-driven target last said through its signals.
    bool copyAvailable_ = false;
    bool undoAvailable_ = false;
};
