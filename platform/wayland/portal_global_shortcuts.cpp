// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/portal_global_shortcuts.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QList>

#include <cstdio>

namespace dwellmark::platform::wayland {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kShortcutId = QStringLiteral("find-window");
// Within a portal call a second is long; the portal itself may have to be started first.
constexpr int kCallTimeoutMs = 3000;

// One entry of BindShortcuts' a(sa{sv}): the shortcut's id and its properties.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

}  // namespace

}  // namespace dwellmark::platform::wayland

Q_DECLARE_METATYPE(dwellmark::platform::wayland::PortalShortcut)

namespace dwellmark::platform::wayland {

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection bus) : bus_(std::move(bus))
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

PortalGlobalShortcuts::~PortalGlobalShortcuts()
{
    release();
}

QString PortalGlobalShortcuts::requestPath(const QString& token) const
{
    QString sender = bus_.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

bool PortalGlobalShortcuts::listenForResponse(const QString& token, const char* slot)
{
    pendingRequest_ = requestPath(token);
    return bus_.connect(kPortalService, pendingRequest_, kRequestInterface,
                        QStringLiteral("Response"), this, slot);
}

void PortalGlobalShortcuts::stopListening(const QString& path, const char* slot)
{
    bus_.disconnect(kPortalService, path, kRequestInterface, QStringLiteral("Response"), this,
                    slot);
}

bool PortalGlobalShortcuts::bind(int id)
{
    if (!bus_.isConnected() || bound_) return bound_;
    // Only a portal that has the interface can bind; an older one answers with an error.
    QDBusMessage versionQuery = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    versionQuery << kShortcutsInterface << QStringLiteral("version");
    const QDBusMessage version = bus_.call(versionQuery, QDBus::Block, kCallTimeoutMs);
    if (version.type() != QDBusMessage::ReplyMessage) return false;

    id_ = id;
    const QString token = QStringLiteral("dwellmark_session");
    if (!listenForResponse(token, SLOT(onCreateSessionResponse(uint, QVariantMap)))) return false;
    QDBusMessage create = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("CreateSession"));
    create << QVariantMap{{QStringLiteral("handle_token"), token},
                          {QStringLiteral("session_handle_token"), QStringLiteral("dwellmark")}};
    const QDBusMessage reply = bus_.call(create, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        stopListening(pendingRequest_, SLOT(onCreateSessionResponse(uint, QVariantMap)));
        return false;
    }
    bus_.connect(kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("Activated"),
                 this, SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    bound_ = true;
    return true;
}

void PortalGlobalShortcuts::onCreateSessionResponse(uint response, const QVariantMap& results)
{
    stopListening(pendingRequest_, SLOT(onCreateSessionResponse(uint, QVariantMap)));
    if (response != 0) {
        std::fprintf(stderr, "dwellmark: the desktop portal refused a shortcut session (%u)\n",
                     response);
        return;
    }
    // Older portals hand the session over as a string, newer ones as an object path.
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    session_ = handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
                   ? handle.value<QDBusObjectPath>().path()
                   : handle.toString();
    const QString token = QStringLiteral("dwellmark_bind");
    if (!listenForResponse(token, SLOT(onBindResponse(uint, QVariantMap)))) return;
    const QList<PortalShortcut> shortcuts{
        {kShortcutId,
         {{QStringLiteral("description"), QStringLiteral("Find and activate a window")},
          {QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+ALT+f")}}}};
    QDBusMessage bindCall = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("BindShortcuts"));
    bindCall << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(shortcuts)
             << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    bus_.asyncCall(bindCall, kCallTimeoutMs);
}

void PortalGlobalShortcuts::onBindResponse(uint response, const QVariantMap&)
{
    stopListening(pendingRequest_, SLOT(onBindResponse(uint, QVariantMap)));
    if (response != 0) {
        std::fprintf(stderr, "dwellmark: the desktop portal did not bind Ctrl+Alt+F (%u)\n",
                     response);
    }
}

void PortalGlobalShortcuts::onActivated(const QDBusObjectPath& session, const QString& shortcut,
                                        qulonglong, const QVariantMap&)
{
    if (session.path() != session_ || shortcut != kShortcutId) return;
    if (handler_) handler_(id_);
}

void PortalGlobalShortcuts::release()
{
    if (!bound_) return;
    bound_ = false;
    bus_.disconnect(kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("Activated"),
                    this, SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    if (!session_.isEmpty()) {
        bus_.call(QDBusMessage::createMethodCall(kPortalService, session_,
                                                 QStringLiteral("org.freedesktop.portal.Session"),
                                                 QStringLiteral("Close")),
                  QDBus::NoBlock);
    }
    session_.clear();
}

}  // namespace dwellmark::platform::wayland
