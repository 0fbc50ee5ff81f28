// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

namespace dwellmark::platform {

class ScreenLockWatch;

namespace gnome {

// Time away from the keyboard on GNOME Shell: Mutter's idle monitor on the session bus counts
// the time since the last input, asked at each isAway(); the lock from logind or the screen
// saver.
class MutterIdle {
public:
    MutterIdle();
    ~MutterIdle();
    MutterIdle(const MutterIdle&) = delete;
    MutterIdle& operator=(const MutterIdle&) = delete;

    std::u16string unavailableReason() const;
    void arm(int seconds);
    bool isAway();

private:
    bool monitor_ = false;
    int armed_ = 0;
    std::unique_ptr<ScreenLockWatch> lock_;
};

}  // namespace gnome
}  // namespace dwellmark::platform
