// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayCheck.h"

#include <QStringList>

#include "CommandLine.h"

namespace {

// Whether a Qt platform list ("wayland;xcb", "offscreen", "xcb:option") can only come up on
// a display server: Qt tries each name in turn, so one that needs none is enough.
bool needsDisplayServer(const QString& platforms)
{
    const QStringList names = platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty()) return true;  // Qt's own choice is xcb or Wayland here
    for (const QString& entry : names) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name != QLatin1String("xcb") && !name.startsWith(QLatin1String("wayland"))) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString missingDisplayText(const CommandLine& command)
{
    const QString platforms =
        command.qtPlatform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : command.qtPlatform;
    if (!needsDisplayServer(platforms)) return {};
    if (!command.qtDisplay.isEmpty() || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return {};
    }
    return QStringLiteral(
        "dwellmark: no graphical display (DISPLAY or WAYLAND_DISPLAY is not set)");
}
