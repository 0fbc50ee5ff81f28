// SPDX-License-Identifier: GPL-3.0-or-later
// Time away through the system's last-input tick.
#include <gtest/gtest.h>

#include <windows.h>

#include <wtsapi32.h>

#include <cstdint>

#include "platform/win32/win32_away.h"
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

// The decision, by what Windows answers: the lock screen and the secure desktop cannot be
// shown under Wine, which has neither.
TEST(Win32Idle, AwayDecisionByWhatWindowsTells)
{
    const struct {
        const char* what;
        win32::PresenceSigns signs;
        int armedSeconds;
        bool away;
    } cases[] = {
        {"at work", {false, true, 2000}, 300, false},
        {"the armed time passed", {false, true, 300000}, 300, true},
        {"just short of it", {false, true, 299999}, 300, false},
        {"locked a moment ago", {true, true, 0}, 300, true},
        {"locked, the lock screen in front", {true, false, 0}, 300, true},
        {"a UAC prompt: no window in front", {false, false, 0}, 300, true},
        {"option off, locked", {true, false, 999999}, 0, false},
        {"option off, long idle", {false, true, 999999}, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::AwayFrom(c.signs, c.armedSeconds), c.away) << c.what;
}

TEST(Win32Idle, TheLockedSessionIsAwayAtOnceUntilUnlocked)
{
    Win32Desktop desktop;
    const HWND session =
        reinterpret_cast<HWND>(static_cast<std::uintptr_t>(desktop.sessionWindow()));
    ASSERT_NE(session, nullptr);
    test::TestWindow window(u"Lock test");
    ::SetForegroundWindow(window.handle());
    ASSERT_TRUE(test::pumpUntil([&] { return ::GetForegroundWindow() == window.handle(); }));
    moveMouse();

    // Option off: a lock changes nothing.
    ::SendMessageW(session, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    EXPECT_FALSE(desktop.isAway());
    ::SendMessageW(session, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);

    // On, for an hour: no wait for the hour once the session is locked.
    desktop.armIdle(3600);
    EXPECT_FALSE(desktop.isAway());
    ::SendMessageW(session, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    EXPECT_TRUE(desktop.isAway());
    // Other session news leave it locked.
    ::SendMessageW(session, WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT, 0);
    EXPECT_TRUE(desktop.isAway());
    ::SendMessageW(session, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    EXPECT_FALSE(desktop.isAway());
}

}  // namespace
}  // namespace dwellmark::platform
