// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Every modal question and message of the program goes through here, so that tests can
// answer dialogs ahead of time instead of blocking on them.
class Dialogs {
public:
    Dialogs() = default;
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;
    virtual ~Dialogs() = default;

    // A modal message box titled with the application title, with an OK button.
    virtual void showMessage(const QString& text) = 0;
    // A modal Yes/No question with the question icon; Yes is the default. True on Yes.
    virtual bool askYesNo(const QString& caption, const QString& text) = 0;
    // The error box for a failure inside a handler (a file that cannot be written, a sound
    // that cannot be opened).
    virtual void showError(const QString& text) = 0;
    // The open-file dialog, starting in `initialFolder`, no filter. Empty when cancelled.
    virtual QString chooseOpenFile(const QString& initialFolder) = 0;
};

// The real dialogs on Qt's message boxes and file dialog.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void showMessage(const QString& text) override;
    bool askYesNo(const QString& caption, const QString& text) override;
    void showError(const QString& text) override;
    QString chooseOpenFile(const QString& initialFolder) override;

private:
    QWidget* parent_;
};
