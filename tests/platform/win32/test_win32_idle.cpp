// SPDX-License-Identifier: GPL-3.0-or-later
// Time away through the system's last-input tick.
#include <gtest/gtest.h>

#include "platform/win32/win32_desktop.h"
#include "win32_test_window.h"

namespace dwellmark::platform {
namespace {

void moveMouse()
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = 3;
    input.mi.dy = 3;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    ASSERT_EQ(::SendInput(1, &input, sizeof input), 1u);
}

TEST(Win32Idle, AwayAfterTheArmedSecondsAndBackAtTheFirstInput)
{
    Win32Desktop desktop;
    EXPECT_TRUE(desktop.idleUnavailableReason().empty());
    EXPECT_FALSE(desktop.isAway()) << "unarmed is never away";

    test::TestWindow window(u"Idle test");
    ::SetForegroundWindow(window.handle());
    desktop.armIdle(1);
    moveMouse();
    ASSERT_TRUE(test::pumpUntil([&] { return !desktop.isAway(); }));
    ASSERT_TRUE(test::pumpUntil([&] { return desktop.isAway(); }))
        << "a second and more without input did not count as away";
    moveMouse();
    ASSERT_TRUE(test::pumpUntil([&] { return !desktop.isAway(); }))
        << "the first input did not end the time away";

    desktop.armIdle(0);
    EXPECT_FALSE(desktop.isAway()) << "disarmed is never away";
}

}  // namespace
}  // namespace dwellmark::platform
