// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>

#include "form/Dialogs.h"
#include "form/UnitMainForm.h"
#include "platform/fake/fake_desktop.h"

// Dialogs answered ahead of time; every message shown is recorded.
class ScriptedDialogs final : public Dialogs {
public:
    QStringList messages;                 // showMessage texts
    QStringList errors;                   // showError texts
    QStringList questions;                // askYesNo texts
    QStringList questionCaptions;         // askYesNo captions
    std::deque<bool> yesNoAnswers;        // next answers; No when empty
    std::deque<QString> openFileAnswers;  // next chosen files; cancel when empty
    QStringList openFileFolders;          // initial folders the dialog was shown with

    std::function<void()> onMessage;  // runs as each showMessage box would appear
    std::function<void()> onError;    // runs as each showError box would appear

    void showMessage(const QString& text) override
    {
        if (onMessage) onMessage();
        messages << text;
    }
    bool askYesNo(const QString& caption, const QString& text) override;
    void showError(const QString& text) override
    {
        if (onError) onError();
        errors << text;
    }
    QString chooseOpenFile(const QString& initialFolder) override;
};

// The WCAG contrast ratio of two colours, 1 to 21.
double contrastRatio(QRgb a, QRgb b);

// A main window on the fake desktop, with its program folder in a fresh temporary folder.
// Files can be laid into programFolder() before create() runs the start-up.
class MainFormFixture {
public:
    MainFormFixture();
    ~MainFormFixture();

    QString programFolder() const;  // with trailing '/'
    QString programFile() const;    // programFolder() + "dwellmark"
    QString path(const QString& fileName) const { return programFolder() + fileName; }
    void writeFile(const QString& fileName, const QByteArray& bytes) const;
    QByteArray readFile(const QString& fileName) const;
    // A short playable sound: a 16-bit mono PCM WAV of a quiet tone.
    void writeWav(const QString& fileName, int milliseconds = 200) const;

    // Builds the window (constructor and creation event run). The timers are stopped so that
    // the test drives every tick itself.
    TfrmMain& create();
    TfrmMain& form() { return *form_; }
    void destroy();

    dwellmark::platform::FakeDesktop desktop;
    ScriptedDialogs dialogs;

private:
    QTemporaryDir dir_;
    std::unique_ptr<TfrmMain> form_;
};
