// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

namespace dwellmark::platform::wayland {

// Our own connection to the compositor for its idle notifications (ext-idle-notify-v1 where
// offered, else KDE's idle protocol). The compositor tells "idle" after the armed time without
// input and "resumed" at the next input; isIdle() reads what has arrived without waiting.
class IdleWatch {
public:
    // nullptr when there is no compositor or it offers neither protocol (or no seat).
    static std::unique_ptr<IdleWatch> connect();
    ~IdleWatch();
    IdleWatch(const IdleWatch&) = delete;
    IdleWatch& operator=(const IdleWatch&) = delete;

    // The protocol in use, by its registry name.
    const std::string& protocol() const;
    // Asks to be told after `seconds` without input; 0 stops asking.
    void arm(int seconds);
    // Whether the compositor said idle and no input came since. False when unarmed or once the
    // connection is lost.
    bool isIdle();

    struct Records;

private:
    IdleWatch() = default;
    std::unique_ptr<Records> records_;
};

}  // namespace dwellmark::platform::wayland
