// SPDX-License-Identifier: GPL-3.0-or-later
// Time away from the keyboard on X11: MIT-SCREEN-SAVER's idle counter runs while nothing
// moves, and the first input ends the away state.
#include <gtest/gtest.h>

#include <memory>

#include "platform/x11/x11_desktop.h"
#include "x11_test_support.h"

namespace dwellmark::test {
namespace {

using platform::X11Desktop;

TEST(X11Idle, AwayAfterTheArmedSecondsUntilTheFirstInput)
{
    const std::unique_ptr<X11Desktop> desktop = X11Desktop::create();
    ASSERT_NE(desktop, nullptr);
    // Xvfb has the extension: a desktop test that finds none must fail, not skip.
    ASSERT_EQ(desktop->idleUnavailableReason(), u"");

    // Unarmed, the desktop never says away.
    xdotool({"mousemove", "10", "10"});
    EXPECT_FALSE(desktop->isAway());

    desktop->armIdle(3);
    xdotool({"mousemove", "20", "20"});
    EXPECT_FALSE(desktop->isAway());
    EXPECT_TRUE(waitUntil([&] { return desktop->isAway(); }));
    xdotool({"mousemove", "30", "30"});
    EXPECT_TRUE(waitUntil([&] { return !desktop->isAway(); }, 5s));

    // A key press counts as input too.
    EXPECT_TRUE(waitUntil([&] { return desktop->isAway(); }));
    xdotool({"key", "shift"});
    EXPECT_TRUE(waitUntil([&] { return !desktop->isAway(); }, 5s));

    // Disarmed: no longer away, however long nothing moves.
    EXPECT_TRUE(waitUntil([&] { return desktop->isAway(); }));
    desktop->armIdle(0);
    EXPECT_FALSE(desktop->isAway());
}

// Inside a Wayland session the X server sees only X11 windows' input: its counter would call
// a user typing elsewhere away, so the backend says it cannot tell and never says away.
TEST(X11Idle, NoIdleSourceInsideWayland)
{
    const std::unique_ptr<X11Desktop> desktop = X11Desktop::create();
    ASSERT_NE(desktop, nullptr);
    desktop->setSessionFacts({.wayland = true, .notice = {}});
    EXPECT_NE(desktop->idleUnavailableReason(), u"");
    desktop->armIdle(1);
    xdotool({"mousemove", "40", "40"});
    // The counter passes the armed second, yet the backend does not say away.
    EXPECT_FALSE(waitUntil([&] { return desktop->isAway(); }, 3s));
}

}  // namespace
}  // namespace dwellmark::test
