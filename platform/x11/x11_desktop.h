// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "platform/null/null_desktop.h"

namespace dwellmark::platform {

// The X11 backend over Qt's own xcb connection (EWMH, ICCCM, X-Resource) and /proc.
class X11Desktop : public NullDesktop {
public:
    // nullptr when Qt does not run on an X11 connection.
    static std::unique_ptr<X11Desktop> create();
};

}  // namespace dwellmark::platform
