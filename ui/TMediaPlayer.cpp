// SPDX-License-Identifier: GPL-3.0-or-later
#include "TMediaPlayer.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

TMediaPlayer::TMediaPlayer(QWidget* parent)
    : QWidget(parent), playButton_(new QToolButton(this)), stopButton_(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    playButton_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    stopButton_->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    layout->addWidget(playButton_);
    layout->addWidget(stopButton_);
    connect(playButton_, &QToolButton::clicked, this, &TMediaPlayer::play);
    connect(stopButton_, &QToolButton::clicked, this, &TMediaPlayer::stop);
}

TMediaPlayer::~TMediaPlayer() = default;

bool TMediaPlayer::open()
{
    open_ = QFileInfo(fileName_).isFile();
    error_ = open_ ? QString() : fileName_ + QStringLiteral(" cannot be opened");
    return open_;
}

void TMediaPlayer::play()
{
    if (open_) ++playCount_;
}

void TMediaPlayer::stop() {}
