// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_desktop.h"

namespace dwellmark::platform {

std::unique_ptr<X11Desktop> X11Desktop::create()
{
    return nullptr;
}

}  // namespace dwellmark::platform
