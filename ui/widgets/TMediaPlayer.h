// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

class QToolButton;

namespace dwellmark::platform {
class SoundPlayer;
}

// A small sound player shown as its Play and Stop buttons. It is closed until open() is
// called on a file; it never opens by itself. Setting the file name does not reopen it: play()
// plays the file it was last opened on.
class TMediaPlayer : public QWidget {
    Q_OBJECT
public:
    explicit TMediaPlayer(QWidget* parent = nullptr);
    ~TMediaPlayer() override;

    void setFileName(const QString& fileName) { fileName_ = fileName; }
    QString fileName() const { return fileName_; }
    // Opens the player on its file name, closing whatever it was open on. The file is loaded
    // and checked before this returns (the backend answers within milliseconds for a local
    // file; events are processed meanwhile). False when the file cannot be played; errorString()
    // then names the file and the backend's reason, and the player stays closed.
    bool open();
    bool isOpen() const { return open_; }
    // The file the player is open on; empty while closed.
    QString openedFile() const { return open_ ? openedFile_ : QString(); }
    QString errorString() const { return error_; }
    // Plays the open file from the start without waiting for its end. Does nothing while closed.
    void play();
    // Stops the sound. Does nothing while closed, so it never waits on a file that failed.
    void stop();
    // Whether a sound is playing now.
    bool isPlaying() const;
    // Whether the media backend is loaded now (while a file is checked or a sound plays).
    bool hasBackend() const { return player_ != nullptr; }
    // How often play() started a sound, for tests.
    int playCount() const { return playCount_; }

private:
    void closePlayer();
    void updateButtons();
    void makeBackend();
    // Lets the backend go (its pipeline and threads) once nothing plays.
    void releaseBackend();

    QToolButton* playButton_;
    QToolButton* stopButton_;
    // The media backend exists only while open() checks a file and while a sound plays: an
    // idle backend keeps a pipeline with threads of its own for every player.
    dwellmark::platform::SoundPlayer* player_ = nullptr;
    QString fileName_;
    QString openedFile_;
    QString error_;
    bool open_ = false;
    bool opening_ = false;
    int playCount_ = 0;
};
