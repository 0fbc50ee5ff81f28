// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_factory.h"

#include <QGuiApplication>

#include "platform/null/null_desktop.h"
#include "platform/x11/x11_desktop.h"

namespace dwellmark::platform {

std::unique_ptr<Desktop> createDesktop()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto x11 = X11Desktop::create()) return x11;
    }
    return std::make_unique<NullDesktop>();
}

}  // namespace dwellmark::platform
