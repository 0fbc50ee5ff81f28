// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

class QToolButton;

// A small sound player shown as its Play and Stop buttons. It is closed until open() is
// called on a file; it never opens by itself.
class TMediaPlayer : public QWidget {
    Q_OBJECT
public:
    explicit TMediaPlayer(QWidget* parent = nullptr);
    ~TMediaPlayer() override;

    void setFileName(const QString& fileName) { fileName_ = fileName; }
    QString fileName() const { return fileName_; }
    // Opens the player on its file name. False when the file cannot be opened; errorString()
    // then says why and the player stays closed.
    bool open();
    bool isOpen() const { return open_; }
    QString errorString() const { return error_; }
    // Plays the open file from the start without waiting for its end.
    void play();
    void stop();
    // How often play() started a sound, for tests.
    int playCount() const { return playCount_; }

private:
    QToolButton* playButton_;
    QToolButton* stopButton_;
    QString fileName_;
    QString error_;
    bool open_ = false;
    int playCount_ = 0;
};
