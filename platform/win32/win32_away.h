// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace dwellmark::platform::win32 {

// What Windows tells about the user at one sample.
struct PresenceSigns {
    bool locked = false;           // the session is locked (WTS_SESSION_LOCK, not yet unlocked)
    bool foregroundWindow = true;  // some window is in front; none on the secure desktop (the
                                   // lock screen, a UAC prompt) or while no window is active
    unsigned long idleMs = 0;      // since the last keyboard or mouse input
};

// Whether the user is away while the watch is armed for `armedSeconds` (0: not armed, never
// away): a locked session and a desktop with no window in front are away at once, as a
// locked screen is on Linux; otherwise once the armed seconds have passed without input.
bool AwayFrom(const PresenceSigns& signs, int armedSeconds);

}  // namespace dwellmark::platform::win32
