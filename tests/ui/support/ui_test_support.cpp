// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_test_support.h"

#include <QFile>
#include <QTimer>

bool ScriptedDialogs::askYesNo(const QString& caption, const QString& text)
{
    questionCaptions << caption;
    questions << text;
    if (yesNoAnswers.empty()) return false;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::chooseOpenFile(const QString& initialFolder)
{
    openFileFolders << initialFolder;
    if (openFileAnswers.empty()) return {};
    QString answer = openFileAnswers.front();
    openFileAnswers.pop_front();
    return answer;
}

MainFormFixture::MainFormFixture() = default;
MainFormFixture::~MainFormFixture() = default;

QString MainFormFixture::programFolder() const
{
    return dir_.path() + QLatin1Char('/');
}

QString MainFormFixture::programFile() const
{
    return programFolder() + QStringLiteral("dwellmark");
}

void MainFormFixture::writeFile(const QString& fileName, const QByteArray& bytes) const
{
    QFile file(path(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write fixture file");
    file.write(bytes);
}

QByteArray MainFormFixture::readFile(const QString& fileName) const
{
    QFile file(path(fileName));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

TfrmMain& MainFormFixture::create()
{
    form_ = std::make_unique<TfrmMain>(desktop, dialogs, programFile());
    form_->Timer1->stop();
    return *form_;
}

void MainFormFixture::destroy()
{
    form_.reset();
}
