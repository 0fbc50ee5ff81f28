// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/wayland_away.h"

#include "platform/linux/screen_lock_watch.h"
#include "platform/wayland/idle_watch.h"

namespace dwellmark::platform::wayland {

WaylandAway::WaylandAway() = default;

WaylandAway::~WaylandAway() = default;

IdleWatch* WaylandAway::idle() const
{
    if (!connected_) {
        connected_ = true;
        idle_ = IdleWatch::connect();
    }
    return idle_.get();
}

std::u16string WaylandAway::unavailableReason() const
{
    if (idle()) return {};
    return u"This compositor does not tell programs when the keyboard and mouse are idle "
           u"(it offers neither ext-idle-notify-v1 nor KDE's idle protocol).";
}

void WaylandAway::arm(int seconds)
{
    armed_ = seconds > 0 ? seconds : 0;
    if (IdleWatch* watch = idle()) watch->arm(armed_);
    if (armed_ == 0)
        lock_.reset();
    else if (!lock_)
        lock_ = std::make_unique<ScreenLockWatch>();
}

bool WaylandAway::isAway()
{
    if (armed_ == 0) return false;
    if (lock_ && lock_->locked()) return true;
    IdleWatch* watch = idle();
    return watch && watch->isIdle();
}

}  // namespace dwellmark::platform::wayland
