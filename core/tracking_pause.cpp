// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tracking_pause.h"

namespace dwellmark::core {

void TrackingPause::pauseFor(std::int64_t nowUnix, std::int64_t seconds)
{
    active_ = true;
    until_ = nowUnix + seconds;
}

void TrackingPause::pauseUntilResumed()
{
    active_ = true;
    until_.reset();
}

void TrackingPause::resume()
{
    active_ = false;
    until_.reset();
}

bool TrackingPause::isPaused(std::int64_t nowUnix) const
{
    return active_ && (!until_ || nowUnix < *until_);
}

std::optional<std::int64_t> TrackingPause::endsAt(std::int64_t nowUnix) const
{
    if (!isPaused(nowUnix)) return std::nullopt;
    return until_;
}

SampleCharge DecideSampleCharge(bool paused, bool awayOptionOn, bool desktopSaysAway)
{
    if (paused) return SampleCharge::Paused;
    if (awayOptionOn && desktopSaysAway) return SampleCharge::Away;
    return SampleCharge::Window;
}

}  // namespace dwellmark::core
