// SPDX-License-Identifier: GPL-3.0-or-later
// Sounds through Qt Multimedia (GStreamer or FFmpeg underneath).
#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include "platform/sound_player.h"

namespace dwellmark::platform {

namespace {

bool stillLoading(QMediaPlayer::MediaStatus status)
{
    return status == QMediaPlayer::LoadingMedia || status == QMediaPlayer::NoMedia;
}

class MediaSoundPlayer final : public SoundPlayer {
public:
    MediaSoundPlayer() : player_(new QMediaPlayer(this)), output_(new QAudioOutput(this))
    {
        player_->setAudioOutput(output_);
    }

    ~MediaSoundPlayer() override
    {
        // Stopping is cheap only for a sound that played; a failed one never did.
        if (player_->playbackState() != QMediaPlayer::StoppedState) player_->stop();
        if (!player_->source().isEmpty()) player_->setSource(QUrl());
    }

    QString check(const QString& file) override
    {
        player_->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
        // The backend loads and types the file asynchronously and reports through the event
        // loop (InvalidMedia with errorOccurred for a file that is not a sound it can play).
        // The callers need the answer now, so wait here, briefly, on a local loop.
        if (stillLoading(player_->mediaStatus()) && player_->error() == QMediaPlayer::NoError) {
            QEventLoop wait;
            QTimer timeout;
            timeout.setSingleShot(true);
            connect(&timeout, &QTimer::timeout, &wait, &QEventLoop::quit);
            connect(player_, &QMediaPlayer::mediaStatusChanged, &wait,
                    [&wait](QMediaPlayer::MediaStatus status) {
                        if (!stillLoading(status)) wait.quit();
                    });
            connect(player_, &QMediaPlayer::errorOccurred, &wait, &QEventLoop::quit);
            timeout.start(kCheckTimeoutMs);
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        }
        if (player_->error() != QMediaPlayer::NoError) return player_->errorString();
        if (player_->mediaStatus() == QMediaPlayer::InvalidMedia) {
            return QStringLiteral("The file is not a sound that can be played.");
        }
        if (stillLoading(player_->mediaStatus())) {
            return QStringLiteral("The sound did not load within %1 seconds.")
                .arg(kCheckTimeoutMs / 1000);
        }
        return {};
    }

    void play(const QString& file) override
    {
        const QUrl source = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
        if (player_->source() == source) {
            // Stopping rewinds, so a sound that is playing starts again from the start.
            player_->stop();
        } else {
            player_->setSource(source);
            if (!watching_) {
                watching_ = true;
                connect(player_, &QMediaPlayer::mediaStatusChanged, this,
                        [this](QMediaPlayer::MediaStatus status) {
                            if (status == QMediaPlayer::EndOfMedia ||
                                status == QMediaPlayer::InvalidMedia) {
                                emit ended();
                            }
                        });
                connect(player_, &QMediaPlayer::errorOccurred, this, [this] { emit ended(); });
            }
        }
        player_->play();
    }

    void stop() override { player_->stop(); }

    bool isPlaying() const override
    {
        return player_->playbackState() == QMediaPlayer::PlayingState;
    }

private:
    QMediaPlayer* player_;
    QAudioOutput* output_;
    bool watching_ = false;
};

}  // namespace

std::unique_ptr<SoundPlayer> makeSoundPlayer()
{
    return std::make_unique<MediaSoundPlayer>();
}

}  // namespace dwellmark::platform
