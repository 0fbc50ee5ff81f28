// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/kwin_watcher.h"

#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace dwellmark::platform::kwin {

bool KWinWatcher::fromKWin() const
{
    return !calledFromDBus() || message().service() == kwinOwner_;
}

void KWinWatcher::Activated(const QString& caption, const QString& resourceClass,
                            const QString& pid)
{
    if (!fromKWin()) return;
    active_.caption = caption.toStdU16String();
    active_.resourceClass = resourceClass.toStdString();
    bool isNumber = false;
    const uint value = pid.toUInt(&isNumber);
    active_.pid = isNumber ? value : 0;
    ++active_.serial;
}

void KWinWatcher::Windows(const QString& windowsJson)
{
    if (!fromKWin()) return;
    const QJsonDocument document = QJsonDocument::fromJson(windowsJson.toUtf8());
    if (!document.isArray()) return;
    std::vector<KWinWindow> windows;
    for (const QJsonValue& entry : document.array()) {
        const QJsonObject object = entry.toObject();
        KWinWindow window;
        window.id = object.value(QLatin1String("id")).toString().toStdString();
        if (window.id.empty()) continue;
        window.caption = object.value(QLatin1String("caption")).toString().toStdU16String();
        const double pid = object.value(QLatin1String("pid")).toDouble();
        window.pid = pid > 0 && pid < 4294967296.0 ? static_cast<std::uint32_t>(pid) : 0;
        window.minimized = object.value(QLatin1String("minimized")).toBool();
        window.keepAbove = object.value(QLatin1String("keepAbove")).toBool();
        windows.push_back(std::move(window));
    }
    windows_ = std::move(windows);
    ++windowsSerial_;
    if (windowsHandler_) windowsHandler_();
}

}  // namespace dwellmark::platform::kwin

namespace dwellmark::platform::kwin {

void KWinWatcher::ActionDone(const QString& scriptName)
{
    if (!fromKWin()) return;
    if (actionDoneHandler_) actionDoneHandler_(scriptName);
}

}  // namespace dwellmark::platform::kwin
