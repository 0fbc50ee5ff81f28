// SPDX-License-Identifier: GPL-3.0-or-later
#include "StandardEditActions.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool hasMethod(const QObject* object, const char* signature)
{
    return object->metaObject()->indexOfMethod(signature) >= 0;
}

bool clipboardHasText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

}  // namespace

StandardEditActions::StandardEditActions(QWidget* window, const Actions& actions)
    : QObject(window), window_(window), actions_(actions)
{
    connect(actions_.undo, &QAction::triggered, this, [this] { trigger("undo"); });
    connect(actions_.cut, &QAction::triggered, this, [this] { trigger("cut"); });
    connect(actions_.copy, &QAction::triggered, this, [this] { trigger("copy"); });
    connect(actions_.paste, &QAction::triggered, this, [this] { trigger("paste"); });
    connect(actions_.del, &QAction::triggered, this, [this] { deleteSelection(); });
    connect(actions_.selectAll, &QAction::triggered, this, [this] { trigger("selectAll"); });
    connect(qApp, &QApplication::focusChanged, this, &StandardEditActions::onFocusChanged);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &StandardEditActions::updateEnabled);
    setTarget(textControlOf(QApplication::focusWidget()));
    updateEnabled();
}

QWidget* StandardEditActions::textControlOf(QWidget* widget)
{
    if (!widget) return nullptr;
    if (qobject_cast<QAbstractSpinBox*>(widget)) {
        return widget->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    }
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
        qobject_cast<QTextEdit*>(widget)) {
        return widget;
    }
    if (hasMethod(widget, "copy()") && hasMethod(widget, "selectAll()")) return widget;
    return nullptr;
}

void StandardEditActions::onFocusChanged(QWidget*, QWidget* now)
{
    // Focus that leaves the window (for a popup menu, a dialog or another program) keeps the
    // target, so the popup menus act on the control they were opened over.
    if (!now || !window_->isAncestorOf(now)) return;
    setTarget(textControlOf(now));
}

void StandardEditActions::setTarget(QWidget* control)
{
    control = textControlOf(control);
    if (control != target_) {
        for (const QMetaObject::Connection& connection : targetConnections_) disconnect(connection);
        targetConnections_.clear();
        target_ = control;
        copyAvailable_ = false;
        undoAvailable_ = false;
        if (control) watch(control);
    }
    updateEnabled();
}

void StandardEditActions::watch(QWidget* control)
{
    auto& c = targetConnections_;
    c.push_back(connect(control, &QObject::destroyed, this, &StandardEditActions::updateEnabled,
                        Qt::QueuedConnection));
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        c.push_back(
            connect(line, &QLineEdit::selectionChanged, this, &StandardEditActions::updateEnabled));
        c.push_back(
            connect(line, &QLineEdit::textChanged, this, &StandardEditActions::updateEnabled));
        return;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        c.push_back(connect(plain, &QPlainTextEdit::selectionChanged, this,
                            &StandardEditActions::updateEnabled));
        c.push_back(connect(plain, &QPlainTextEdit::textChanged, this,
                            &StandardEditActions::updateEnabled));
        c.push_back(connect(plain, &QPlainTextEdit::undoAvailable, this,
                            &StandardEditActions::updateEnabled));
        return;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        c.push_back(
            connect(rich, &QTextEdit::selectionChanged, this, &StandardEditActions::updateEnabled));
        c.push_back(
            connect(rich, &QTextEdit::textChanged, this, &StandardEditActions::updateEnabled));
        c.push_back(
            connect(rich, &QTextEdit::undoAvailable, this, &StandardEditActions::updateEnabled));
        return;
    }
    // Any other text control: whatever of these signals it has.
    const QMetaObject* meta = control->metaObject();
    const QMetaObject* self = metaObject();
    const struct {
        const char* signal;
        const char* slot;
    } wiring[] = {{"copyAvailable(bool)", "onCopyAvailable(bool)"},
                  {"undoAvailable(bool)", "onUndoAvailable(bool)"},
                  {"selectionChanged()", "updateEnabled()"},
                  {"textChanged()", "updateEnabled()"}};
    for (const auto& w : wiring) {
        const int signal = meta->indexOfSignal(w.signal);
        if (signal < 0) continue;
        c.push_back(connect(control, meta->method(signal), this,
                            self->method(self->indexOfMethod(w.slot))));
    }
}

void StandardEditActions::onCopyAvailable(bool available)
{
    copyAvailable_ = available;
    updateEnabled();
}

void StandardEditActions::onUndoAvailable(bool available)
{
    undoAvailable_ = available;
    updateEnabled();
}

StandardEditActions::State StandardEditActions::stateOf(QWidget* control) const
{
    State s;
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        s.readOnly = line->isReadOnly();
        s.hasSelection = line->hasSelectedText();
        s.canUndo = line->isUndoAvailable();
        s.hasText = !line->text().isEmpty();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        s.readOnly = plain->isReadOnly();
        s.hasSelection = plain->textCursor().hasSelection();
        s.canUndo = plain->isUndoRedoEnabled() && plain->document()->isUndoAvailable();
        s.hasText = !plain->document()->isEmpty();
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        s.readOnly = rich->isReadOnly();
        s.hasSelection = rich->textCursor().hasSelection();
        s.canUndo = rich->isUndoRedoEnabled() && rich->document()->isUndoAvailable();
        s.hasText = !rich->document()->isEmpty();
    } else {
        const QVariant readOnly = control->property("readOnly");
        s.readOnly = !readOnly.isValid() || readOnly.toBool();
        QVariant selected = control->property("hasSelectedText");
        if (!selected.isValid()) selected = control->property("hasSelection");
        s.hasSelection = selected.isValid() ? selected.toBool() : copyAvailable_;
        s.canUndo = undoAvailable_ && hasMethod(control, "undo()");
        s.hasText = true;
    }
    return s;
}

void StandardEditActions::updateEnabled()
{
    QWidget* control = target_;
    if (!control || !control->isEnabled()) {
        for (QAction* a : {actions_.undo, actions_.cut, actions_.copy, actions_.paste, actions_.del,
                           actions_.selectAll}) {
            a->setEnabled(false);
        }
        return;
    }
    const State s = stateOf(control);
    const bool known = qobject_cast<QLineEdit*>(control) ||
                       qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QTextEdit*>(control);
    const auto offers = [&](const char* slot) { return known || hasMethod(control, slot); };
    actions_.undo->setEnabled(!s.readOnly && s.canUndo);
    actions_.cut->setEnabled(!s.readOnly && s.hasSelection && offers("cut()"));
    actions_.copy->setEnabled(s.hasSelection);
    actions_.paste->setEnabled(!s.readOnly && clipboardHasText() && offers("paste()"));
    actions_.del->setEnabled(!s.readOnly && s.hasSelection && offers("del()"));
    actions_.selectAll->setEnabled(s.hasText);
}

void StandardEditActions::trigger(const char* slot)
{
    if (!target_) return;
    QMetaObject::invokeMethod(target_, slot);
    updateEnabled();
}

void StandardEditActions::deleteSelection()
{
    QWidget* control = target_;
    if (!control) return;
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        if (line->hasSelectedText()) line->del();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        QTextCursor cursor = plain->textCursor();
        cursor.removeSelectedText();
        plain->setTextCursor(cursor);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        QTextCursor cursor = rich->textCursor();
        cursor.removeSelectedText();
        rich->setTextCursor(cursor);
    } else {
        QMetaObject::invokeMethod(control, "del");
    }
    updateEnabled();
}
