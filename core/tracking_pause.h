// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

namespace dwellmark::core {

// Where one sample goes: to the window in front, or to nothing because the user is away from
// the keyboard or has paused tracking.
enum class SampleCharge : std::uint8_t { Window, Away, Paused };

// "Pause tracking" from the tray: for a while or until resumed. A timed pause ends by itself
// once its end has come; nothing has to run at that moment.
class TrackingPause {
public:
    // Pauses from `nowUnix` for `seconds`, replacing any pause that ran.
    void pauseFor(std::int64_t nowUnix, std::int64_t seconds);
    void pauseUntilResumed();
    void resume();

    bool isPaused(std::int64_t nowUnix) const;
    // The unix second the pause ends; nullopt while it lasts until resumed or when none runs.
    std::optional<std::int64_t> endsAt(std::int64_t nowUnix) const;

private:
    bool active_ = false;
    std::optional<std::int64_t> until_;
};

// A pause wins over being away: the user asked for it. Away counts only with the option on,
// so that with the option off every sample goes to its window as it always did.
SampleCharge DecideSampleCharge(bool paused, bool awayOptionOn, bool desktopSaysAway);

}  // namespace dwellmark::core
