// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_desktop.h"

#include <limits>
#include <optional>

#include "platform/linux/screen_lock_watch.h"
#include "platform/x11/x11_foreground.h"
#include "platform/x11/x11_foreground_watch.h"
#include "platform/x11/x11_hotkey.h"
#include "platform/x11/x11_idle.h"
#include "platform/x11/x11_window_control.h"
#include "platform/x11/x11_window_state.h"

namespace dwellmark::platform {

namespace {

// X window ids are 32 bits wide; anything else is no window of this display.
std::optional<xcb_window_t> xWindow(WindowId window)
{
    if (window == 0 || window > std::numeric_limits<xcb_window_t>::max()) return std::nullopt;
    return static_cast<xcb_window_t>(window);
}

}  // namespace

std::unique_ptr<X11Desktop> X11Desktop::create()
{
    const std::optional<x11::X11Connection> connection = x11::qtX11Connection();
    if (!connection) return nullptr;
    auto desktop = std::unique_ptr<X11Desktop>(new X11Desktop(x11::makeX11Context(*connection)));
    desktop->foreground_ =
        x11::ForegroundWatch::open(desktop->context_, x11::displayNameOf(*connection));
    return desktop;
}

X11Desktop::X11Desktop(const x11::X11Context& context)
    : context_(context),
      hotkey_(std::make_unique<x11::X11Hotkey>(context.connection)),
      idleCounter_(x11::hasIdleCounter(context.xcb()))
{
}

X11Desktop::~X11Desktop() = default;

ForegroundSample X11Desktop::sampleForeground()
{
    if (foreground_) {
        if (std::optional<ForegroundSample> sample = foreground_->sample()) return *sample;
        foreground_.reset();  // its connection is lost: Qt's still answers
    }
    return x11::sampleForeground(context_);
}

void X11Desktop::setStaysOnTop(WindowId window, bool onTop)
{
    if (const auto x = xWindow(window)) {
        x11::changeNetWmState(context_, *x, context_.atoms.netWmStateAbove, onTop);
    }
}

bool X11Desktop::staysOnTop(WindowId window)
{
    const auto x = xWindow(window);
    return x && x11::hasNetWmState(context_, *x, context_.atoms.netWmStateAbove);
}

std::u16string X11Desktop::idleUnavailableReason() const
{
    // Xwayland counts only the input that reaches X11 windows: typing in any other window would
    // look like time away, and that time would be lost to the totals.
    if (waylandSession()) {
        return u"On this Wayland desktop the X server sees only the input of X11 windows, so it "
               u"cannot tell how long the keyboard and mouse have been idle.";
    }
    if (idleCounter_) return {};
    return u"This X server does not count the time since the last input (it lacks the "
           u"MIT-SCREEN-SAVER extension).";
}

void X11Desktop::armIdle(int seconds)
{
    idleSeconds_ = seconds > 0 ? seconds : 0;
    if (idleSeconds_ == 0)
        lock_.reset();
    else if (!lock_)
        lock_ = std::make_unique<ScreenLockWatch>();
}

bool X11Desktop::isAway()
{
    if (idleSeconds_ == 0 || waylandSession()) return false;
    if (lock_ && lock_->locked()) return true;
    if (!idleCounter_) return false;
    const std::optional<std::uint32_t> idleMs =
        x11::millisecondsSinceInput(context_.xcb(), context_.root());
    return idleMs && *idleMs >= static_cast<std::uint32_t>(idleSeconds_) * 1000U;
}

WindowId X11Desktop::findWindowByTitle(const std::u16string& title)
{
    return x11::findClientWindowByTitle(context_, title);
}

bool X11Desktop::isIconic(WindowId window)
{
    const auto x = xWindow(window);
    return x && x11::isIconicWindow(context_, *x);
}

void X11Desktop::restoreWindow(WindowId window)
{
    if (const auto x = xWindow(window)) x11::restoreClientWindow(context_, *x);
}

void X11Desktop::activateWindow(WindowId window)
{
    if (const auto x = xWindow(window)) x11::activateClientWindow(context_, *x);
}

bool X11Desktop::registerHotkey(WindowId owner, int id)
{
    // Inside a Wayland session, a grab on XWayland sees keys only while an X11 window has the
    // focus: the desktop's own shortcuts come first where it offers them.
    if (NullDesktop::registerHotkey(owner, id)) return true;
    return hotkey_->grab(id);
}

void X11Desktop::unregisterHotkey(WindowId owner, int id)
{
    NullDesktop::unregisterHotkey(owner, id);
    hotkey_->release(id);
}

void X11Desktop::setHotkeyHandler(std::function<void(int)> handler)
{
    NullDesktop::setHotkeyHandler(handler);
    hotkey_->setHandler(std::move(handler));
}

}  // namespace dwellmark::platform
