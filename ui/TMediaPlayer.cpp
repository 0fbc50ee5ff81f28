// SPDX-License-Identifier: GPL-3.0-or-later
#include "TMediaPlayer.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "core/wave_header.h"

namespace {

bool stillLoading(QMediaPlayer::MediaStatus status)
{
    return status == QMediaPlayer::LoadingMedia || status == QMediaPlayer::NoMedia;
}

bool isPlainWave(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(static_cast<qint64>(dwellmark::core::kWaveHeaderBytes));
    return dwellmark::core::IsPlainWave(
        std::string_view(head.constData(), static_cast<std::size_t>(head.size())),
        static_cast<std::uint64_t>(file.size()));
}

}  // namespace

TMediaPlayer::TMediaPlayer(QWidget* parent)
    : QWidget(parent), playButton_(new QToolButton(this)), stopButton_(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    playButton_->setObjectName(QStringLiteral("playButton"));
    stopButton_->setObjectName(QStringLiteral("stopButton"));
    playButton_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    stopButton_->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    playButton_->setToolTip(QStringLiteral("Play"));
    stopButton_->setToolTip(QStringLiteral("Stop"));
    layout->addWidget(playButton_);
    layout->addWidget(stopButton_);
    connect(playButton_, &QToolButton::clicked, this, &TMediaPlayer::play);
    connect(stopButton_, &QToolButton::clicked, this, &TMediaPlayer::stop);
    updateButtons();
}

TMediaPlayer::~TMediaPlayer() = default;

bool TMediaPlayer::open()
{
    // A second open() from an event handled while this one waits would load over the first.
    if (opening_) {
        error_ = QStringLiteral("Cannot play \"%1\": the player is still opening \"%2\".")
                     .arg(fileName_, openedFile_);
        return false;
    }
    closePlayer();
    openedFile_ = fileName_;
    error_.clear();

    const auto fail = [this](const QString& reason) {
        error_ = QStringLiteral("Cannot play \"%1\": %2").arg(openedFile_, reason);
        closePlayer();
        return false;
    };
    // A folder or a dangling link would only give the backend's vaguer answer.
    if (!QFileInfo(fileName_).isFile()) return fail(QStringLiteral("The file does not exist."));
    // A plain wave file plays on any backend, so it needs none to be checked: the settings
    // loader opens three players at start-up, and loading the media framework for them costs a
    // fifth of a second, some 15 MB and threads of its own before any sound is due.
    if (isPlainWave(fileName_)) {
        open_ = true;
        updateButtons();
        return true;
    }

    makeBackend();
    opening_ = true;
    player_->setSource(QUrl::fromLocalFile(QFileInfo(fileName_).absoluteFilePath()));
    // The backend loads and types the file asynchronously and reports through the event loop
    // (InvalidMedia with errorOccurred for a file that is not a sound it can play). The callers
    // need the answer now: the chooser shows the error at once and the settings loader goes on
    // with a closed player. So wait here, briefly, on a local loop; user input stays queued.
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
        timeout.start(kOpenTimeoutMs);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    opening_ = false;

    if (player_->error() != QMediaPlayer::NoError) return fail(player_->errorString());
    if (player_->mediaStatus() == QMediaPlayer::InvalidMedia) {
        return fail(QStringLiteral("The file is not a sound that can be played."));
    }
    if (stillLoading(player_->mediaStatus())) {
        return fail(
            QStringLiteral("The sound did not load within %1 seconds.").arg(kOpenTimeoutMs / 1000));
    }
    open_ = true;
    // The file is known to play; the backend is made again when it is played.
    releaseBackend();
    updateButtons();
    return true;
}

void TMediaPlayer::makeBackend()
{
    if (player_) return;
    player_ = new QMediaPlayer(this);
    output_ = new QAudioOutput(this);
    player_->setAudioOutput(output_);
}

void TMediaPlayer::releaseBackend()
{
    if (!player_) return;
    // Later: this may run inside one of the player's own signals.
    player_->disconnect(this);
    player_->deleteLater();
    output_->deleteLater();
    player_ = nullptr;
    output_ = nullptr;
}

void TMediaPlayer::closePlayer()
{
    if (player_ && !player_->source().isEmpty()) {
        // Stopping is cheap only for a sound that loaded; a failed one never played.
        if (open_) player_->stop();
        player_->setSource(QUrl());
    }
    releaseBackend();
    open_ = false;
    updateButtons();
}

void TMediaPlayer::play()
{
    if (!open_ || opening_) return;
    if (player_) {
        // Stopping rewinds, so a sound that is playing starts again from the start.
        player_->stop();
    } else {
        makeBackend();
        player_->setSource(QUrl::fromLocalFile(QFileInfo(openedFile_).absoluteFilePath()));
        connect(
            player_, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) {
                    releaseBackend();
                }
            });
        connect(player_, &QMediaPlayer::errorOccurred, this, [this] { releaseBackend(); });
    }
    player_->play();
    ++playCount_;
}

void TMediaPlayer::stop()
{
    if (!open_ || opening_) return;
    if (!player_) return;
    player_->stop();
    releaseBackend();
}

bool TMediaPlayer::isPlaying() const
{
    return open_ && player_ && player_->playbackState() == QMediaPlayer::PlayingState;
}

void TMediaPlayer::updateButtons()
{
    playButton_->setEnabled(open_);
    stopButton_->setEnabled(open_);
}
