// SPDX-License-Identifier: GPL-3.0-or-later
// Asks Dwellmark's GNOME Shell extension what a test script wants to know, registered as the
// program does (the extension answers nobody else; the test session trusts this tool):
//   gnome_extension_call windows       one line a window: id|pid|minimized|above|title
//   gnome_extension_call focused       the focused window's title
//   gnome_extension_call activate ID   "true" when the window was there
// Exits with 1 when the extension refuses or does not answer, saying why.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>

#include <cstdio>

#include "platform/gnome/shell_extension_call.h"

namespace {

using dwellmark::platform::gnome::callExtension;
using dwellmark::platform::gnome::kRegisterTimeoutMs;
using dwellmark::platform::gnome::registerMethodCall;

bool answered(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    std::fprintf(stderr, "gnome_extension_call: %s: %s\n", qPrintable(reply.errorName()),
                 qPrintable(reply.errorMessage()));
    return false;
}

void printLine(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString command = arguments.value(0);
    if (!answered(QDBusConnection::sessionBus().call(registerMethodCall(), QDBus::Block,
                                                     kRegisterTimeoutMs)))
        return 1;
    if (command == QLatin1String("windows")) {
        const QDBusMessage reply = callExtension(QStringLiteral("Windows"));
        if (!answered(reply)) return 1;
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            qulonglong id = 0;
            QString title;
            uint pid = 0;
            bool minimized = false;
            bool above = false;
            list.beginStructure();
            list >> id >> title >> pid >> minimized >> above;
            list.endStructure();
            const auto flag = [](bool value) { return QLatin1String(value ? "true" : "false"); };
            printLine(QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(id)
                          .arg(pid)
                          .arg(flag(minimized), flag(above), title));
        }
        list.endArray();
        return 0;
    }
    if (command == QLatin1String("focused")) {
        const QDBusMessage reply = callExtension(QStringLiteral("FocusedWindow"));
        if (!answered(reply)) return 1;
        printLine(reply.arguments().value(0).toString());
        return 0;
    }
    if (command == QLatin1String("activate") && arguments.size() == 2) {
        const QDBusMessage reply = callExtension(QStringLiteral("Activate"),
                                                 {QVariant::fromValue(arguments[1].toULongLong())});
        if (!answered(reply)) return 1;
        printLine(QLatin1String(reply.arguments().value(0).toBool() ? "true" : "false"));
        return 0;
    }
    std::fprintf(stderr, "usage: gnome_extension_call windows | focused | activate ID\n");
    return 2;
}
