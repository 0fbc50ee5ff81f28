// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace dwellmark::platform::wayland {

// Ctrl+Alt+F through the desktop portal's GlobalShortcuts interface, which Wayland desktops
// offer where they let programs have global keys (KDE Plasma 5.27 and later, GNOME 48 and
// later, Hyprland). The desktop decides the final key and may ask the user first, so the key is
// asked for as the preferred trigger and the binding completes after bind() returns.
class PortalGlobalShortcuts : public QObject {
    Q_OBJECT

public:
    explicit PortalGlobalShortcuts(QDBusConnection bus = QDBusConnection::sessionBus());
    ~PortalGlobalShortcuts() override;

    // Asks the portal for a session with our one shortcut; `id` is handed to the handler on
    // every press. False when the session bus has no portal offering GlobalShortcuts (or it
    // refuses the session at once); true when the request is under way.
    bool bind(int id);
    // Ends the session, and with it the shortcut. Does nothing when none is bound.
    void release();
    void setHandler(std::function<void(int id)> handler) { handler_ = std::move(handler); }
    // The portal's session, once it has answered; empty before.
    QString sessionHandle() const { return session_; }

private slots:
    void onCreateSessionResponse(uint response, const QVariantMap& results);
    void onBindResponse(uint response, const QVariantMap& results);
    void onActivated(const QDBusObjectPath& session, const QString& shortcut, qulonglong timestamp,
                     const QVariantMap& options);

private:
    // The path the portal gives the request made with `token`, known before the call so that
    // its answer cannot be missed.
    QString requestPath(const QString& token) const;
    bool listenForResponse(const QString& token, const char* slot);
    void stopListening(const QString& path, const char* slot);

    QDBusConnection bus_;
    std::function<void(int)> handler_;
    int id_ = 0;
    bool bound_ = false;
    QString session_;
    QString pendingRequest_;
};

}  // namespace dwellmark::platform::wayland
