// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/own_window.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QString>
#include <QWindow>

#include <algorithm>

namespace dwellmark::platform::wayland {

std::optional<std::string> ownWindowTitle(WindowId window)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
    for (const QWindow* own : QGuiApplication::topLevelWindows()) {
        // Asking a window without a native counterpart for its id would create one.
        if (own->handle() && own->winId() == window) return own->title().toStdString();
    }
    return std::nullopt;
}

std::vector<std::string> ownAppIds()
{
    std::vector<std::string> ids;
    QString desktopFile = QGuiApplication::desktopFileName();
    if (desktopFile.endsWith(QLatin1String(".desktop"))) desktopFile.chop(8);
    if (!desktopFile.isEmpty()) ids.push_back(desktopFile.toStdString());
    const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    if (!programName.isEmpty()) ids.push_back(programName.toStdString());
    const QString applicationName = QCoreApplication::applicationName();
    if (!applicationName.isEmpty()) ids.push_back(applicationName.toStdString());
    return ids;
}

std::optional<std::uint64_t> chooseOwnToplevel(const std::vector<Toplevel>& toplevels,
                                               const std::string& title,
                                               const std::optional<std::vector<WindowName>>& ours,
                                               const std::vector<std::string>& appIds)
{
    const auto isOurs = [&](const Toplevel& toplevel) {
        if (ours) {
            return std::find(ours->begin(), ours->end(),
                             WindowName{toplevel.title, toplevel.appId}) != ours->end();
        }
        const QString appId = QString::fromStdString(toplevel.appId);
        return std::any_of(appIds.begin(), appIds.end(), [&appId](const std::string& own) {
            return appId.compare(QString::fromStdString(own), Qt::CaseInsensitive) == 0;
        });
    };
    for (const Toplevel& toplevel : toplevels) {
        if (toplevel.title == title && isOurs(toplevel)) return toplevel.id;
    }
    return std::nullopt;
}

}  // namespace dwellmark::platform::wayland
