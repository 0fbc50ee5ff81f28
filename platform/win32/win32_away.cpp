// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/win32_away.h"

namespace dwellmark::platform::win32 {

bool AwayFrom(const PresenceSigns& signs, int armedSeconds)
{
    if (armedSeconds <= 0) return false;
    if (signs.locked || !signs.foregroundWindow) return true;
    return signs.idleMs / 1000 >= static_cast<unsigned long>(armedSeconds);
}

}  // namespace dwellmark::platform::win32
