// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace dwellmark::platform {

// Hands `text` to the desktop's notification server (org.freedesktop.Notifications on the
// session bus) as a critical notification titled `title`, and waits at most about two seconds
// for it to be taken, so that it outlives a program that ends right after. False when no
// server took it (no session bus, no server).
bool sendDesktopNotification(const QString& title, const QString& text);

}  // namespace dwellmark::platform
