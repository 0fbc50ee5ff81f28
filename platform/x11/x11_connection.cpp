// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_connection.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

namespace dwellmark::platform::x11 {

std::optional<X11Connection> qtX11Connection()
{
    auto* app = qGuiApp;
    if (app == nullptr) return std::nullopt;
    auto* native = app->nativeInterface<QNativeInterface::QX11Application>();
    if (native == nullptr || native->connection() == nullptr) return std::nullopt;

    X11Connection connection;
    connection.xcb = native->connection();
    connection.display = native->display();
    if (xcb_connection_has_error(connection.xcb) != 0) return std::nullopt;

    // Qt works on the display's default screen; without Xlib the first screen is the default.
    int screenNumber = connection.display != nullptr ? XDefaultScreen(connection.display) : 0;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.xcb));
    for (; screens.rem > 0 && screenNumber > 0; --screenNumber) xcb_screen_next(&screens);
    if (screens.rem == 0) return std::nullopt;
    connection.root = screens.data->root;
    return connection;
}

const char* displayNameOf(const X11Connection& connection)
{
    return connection.display != nullptr ? XDisplayString(connection.display) : nullptr;
}

}  // namespace dwellmark::platform::x11
