// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gnome/shell_extension_call.h"

#include <QDBusConnection>

namespace dwellmark::platform::gnome {

namespace {

constexpr int kCallTimeoutMs = 2000;

}  // namespace

QDBusMessage callExtension(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kShellService), QLatin1String(kPath), QLatin1String(kInterface), method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
}

QDBusMessage registerMethodCall()
{
    return QDBusMessage::createMethodCall(QLatin1String(kShellService), QLatin1String(kPath),
                                          QLatin1String(kInterface), QStringLiteral("Register"));
}

}  // namespace dwellmark::platform::gnome
