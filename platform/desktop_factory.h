// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "platform/desktop.h"

namespace dwellmark::platform {

// The backend for the session the program runs in: X11 when Qt runs on xcb, otherwise the
// null backend (tracking unavailable). Call after the QGuiApplication exists.
std::unique_ptr<Desktop> createDesktop();

}  // namespace dwellmark::platform
