// SPDX-License-Identifier: GPL-3.0-or-later
#include "TMediaPlayer.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

#include "core/wave_header.h"
#include "platform/sound_player.h"

namespace {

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
    // The callers need the answer now: the chooser shows the error at once and the settings
    // loader goes on with a closed player.
    const QString problem = player_->check(fileName_);
    opening_ = false;
    if (!problem.isEmpty()) return fail(problem);
    open_ = true;
    // The file is known to play; the backend is made again when it is played.
    releaseBackend();
    updateButtons();
    return true;
}

void TMediaPlayer::makeBackend()
{
    if (player_) return;
    player_ = dwellmark::platform::makeSoundPlayer().release();
    player_->setParent(this);
}

void TMediaPlayer::releaseBackend()
{
    if (!player_) return;
    // Later: this may run inside one of the player's own signals.
    player_->disconnect(this);
    player_->deleteLater();
    player_ = nullptr;
}

void TMediaPlayer::closePlayer()
{
    if (player_ && open_) player_->stop();
    releaseBackend();
    open_ = false;
    updateButtons();
}

void TMediaPlayer::play()
{
    if (!open_ || opening_) return;
    if (!player_) {
        makeBackend();
        connect(player_, &dwellmark::platform::SoundPlayer::ended, this,
                &TMediaPlayer::releaseBackend);
    }
    player_->play(openedFile_);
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
    return open_ && player_ && player_->isPlaying();
}

void TMediaPlayer::updateButtons()
{
    playButton_->setEnabled(open_);
    stopButton_->setEnabled(open_);
}
