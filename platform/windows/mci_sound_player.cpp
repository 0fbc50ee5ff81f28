// SPDX-License-Identifier: GPL-3.0-or-later
// Sounds through the system's media control interface (MCI): a wave file opened under an alias
// of its own, played from the start without waiting, stopped and closed.
#include <windows.h>

#include <mmsystem.h>

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <atomic>

#include "platform/sound_player.h"

namespace dwellmark::platform {

namespace {

// MCI has no end-of-sound signal without a window of its own to notify, so a playing sound is
// looked at this often.
constexpr int kEndPollMs = 100;

class MciSoundPlayer final : public SoundPlayer {
public:
    MciSoundPlayer() : alias_(QStringLiteral("dwellmark%1").arg(++count_)), poll_(new QTimer(this))
    {
        poll_->setInterval(kEndPollMs);
        connect(poll_, &QTimer::timeout, this, [this] {
            if (isPlaying()) return;
            poll_->stop();
            emit ended();
        });
    }

    ~MciSoundPlayer() override { close(); }

    QString check(const QString& file) override
    {
        const QString problem = open(file);
        close();
        return problem;
    }

    void play(const QString& file) override
    {
        if (openFile_ != file) {
            close();
            if (!open(file).isEmpty()) {
                emit ended();
                return;
            }
        }
        if (!send(QStringLiteral("play %1 from 0").arg(alias_)).isEmpty()) {
            emit ended();
            return;
        }
        poll_->start();
    }

    void stop() override
    {
        poll_->stop();
        if (!openFile_.isEmpty()) send(QStringLiteral("stop %1").arg(alias_));
    }

    bool isPlaying() const override
    {
        if (openFile_.isEmpty()) return false;
        wchar_t mode[32] = {};
        const std::wstring command = QStringLiteral("status %1 mode").arg(alias_).toStdWString();
        return mciSendStringW(command.c_str(), mode, 32, nullptr) == 0 &&
               QString::fromWCharArray(mode) == QLatin1String("playing");
    }

private:
    // The reason MCI gives for a failed command; empty when it was done.
    static QString send(const QString& command)
    {
        const MCIERROR error = mciSendStringW(command.toStdWString().c_str(), nullptr, 0, nullptr);
        if (error == 0) return {};
        wchar_t text[256] = {};
        if (!mciGetErrorStringW(error, text, 256)) return QStringLiteral("MCI error %1").arg(error);
        return QString::fromWCharArray(text);
    }

    QString open(const QString& file)
    {
        const QString path = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
        const QString problem =
            send(QStringLiteral("open \"%1\" type waveaudio alias %2").arg(path, alias_));
        if (problem.isEmpty()) openFile_ = file;
        return problem;
    }

    void close()
    {
        poll_->stop();
        if (openFile_.isEmpty()) return;
        send(QStringLiteral("close %1").arg(alias_));
        openFile_.clear();
    }

    static inline std::atomic<int> count_{0};
    QString alias_;
    QTimer* poll_;
    QString openFile_;
};

}  // namespace

std::unique_ptr<SoundPlayer> makeSoundPlayer()
{
    return std::make_unique<MciSoundPlayer>();
}

}  // namespace dwellmark::platform
