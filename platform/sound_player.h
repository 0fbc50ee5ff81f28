// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace dwellmark::platform {

// The system's way of playing a sound file, one file at a time.
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    // How long check() waits for the system to load and type a file.
    static constexpr int kCheckTimeoutMs = 5000;

    using QObject::QObject;

    // Loads `file` and finds out whether it can be played; the reason it cannot (for the user),
    // empty when it can. Events are processed while it waits, user input stays queued.
    virtual QString check(const QString& file) = 0;
    // Plays `file` from its start without waiting for its end; a sound that is playing starts
    // again from the start.
    virtual void play(const QString& file) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

signals:
    // A sound that play() started came to its end or failed.
    void ended();
};

// The player of this system.
std::unique_ptr<SoundPlayer> makeSoundPlayer();

}  // namespace dwellmark::platform
