// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_test_support.h"

#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cmath>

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

namespace {

double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb colour)
{
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

}  // namespace

double contrastRatio(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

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

void MainFormFixture::writeWav(const QString& fileName, int milliseconds) const
{
    constexpr quint32 kRate = 8000;
    const quint32 frames = kRate * static_cast<quint32>(milliseconds) / 1000;
    QByteArray samples;
    for (quint32 i = 0; i < frames; ++i) {
        const auto value = static_cast<qint16>(i % 16 < 8 ? 2000 : -2000);
        samples.append(static_cast<char>(value & 0xff))
            .append(static_cast<char>((value >> 8) & 0xff));
    }
    const auto le32 = [](quint32 v) {
        QByteArray b;
        for (int i = 0; i < 4; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xff));
        return b;
    };
    const auto le16 = [](quint16 v) {
        return QByteArray(1, static_cast<char>(v & 0xff)) +
               QByteArray(1, static_cast<char>(v >> 8));
    };
    QByteArray wav = "RIFF" + le32(36 + static_cast<quint32>(samples.size())) + "WAVEfmt " +
                     le32(16) + le16(1) + le16(1) + le32(kRate) + le32(kRate * 2) + le16(2) +
                     le16(16) + "data" + le32(static_cast<quint32>(samples.size())) + samples;
    writeFile(fileName, wav);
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
