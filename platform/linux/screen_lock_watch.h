// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QDBusMessage;

namespace dwellmark::platform {

// Whether the screen is locked, from logind's LockedHint on this session's object (system bus)
// or the desktop's org.freedesktop.ScreenSaver (session bus), whichever says so. Both are
// followed through their change signals, so asking costs no bus call. Where neither exists
// the screen counts as unlocked: the idle time alone then tells that the user is away.
class ScreenLockWatch : public QObject {
    Q_OBJECT
public:
    explicit ScreenLockWatch(QObject* parent = nullptr);
    ~ScreenLockWatch() override;

    bool locked() const { return logindLocked_ || screenSaverActive_; }

private slots:
    void onSessionPropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                    const QStringList& invalidated);
    void onScreenSaverActiveChanged(bool active);

private:
    void watchLogind();
    void watchScreenSaver();

    QString sessionPath_;
    bool logindLocked_ = false;
    bool screenSaverActive_ = false;
};

}  // namespace dwellmark::platform
