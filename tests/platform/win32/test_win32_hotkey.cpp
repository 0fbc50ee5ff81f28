// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+Alt+F through the Win32 backend's own message-only window.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/win32_desktop.h"
#include "win32_test_window.h"

namespace dwellmark::platform {
namespace {

constexpr int kHotkeyId = 100;

// Ctrl+Alt+F pressed and let go, as the keyboard would send it.
void pressCtrlAltF()
{
    std::vector<INPUT> keys;
    const auto key = [&](WORD code, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = code;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        keys.push_back(input);
    };
    key(VK_CONTROL, false);
    key(VK_MENU, false);
    key('F', false);
    key('F', true);
    key(VK_MENU, true);
    key(VK_CONTROL, true);
    ASSERT_EQ(::SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)), keys.size());
}

TEST(Win32Hotkey, AKeyPressReachesTheHandlerWithItsId)
{
    Win32Desktop desktop;
    std::vector<int> pressed;
    desktop.setHotkeyHandler([&](int id) { pressed.push_back(id); });
    ASSERT_TRUE(desktop.registerHotkey(0, kHotkeyId));

    // Input goes to the window in front: one of the test's, so that the key lands here.
    test::TestWindow window(u"Hotkey test");
    ::SetForegroundWindow(window.handle());
    ASSERT_TRUE(test::pumpUntil([&] { return ::GetForegroundWindow() == window.handle(); }));
    pressCtrlAltF();
    ASSERT_TRUE(test::pumpUntil([&] { return !pressed.empty(); }))
        << "the key press never reached the handler";
    EXPECT_EQ(pressed, std::vector<int>{kHotkeyId});

    // Released, the key is free for another window again.
    desktop.unregisterHotkey(0, kHotkeyId);
    EXPECT_TRUE(::RegisterHotKey(window.handle(), 1, MOD_CONTROL | MOD_ALT, 'F'));
    ::UnregisterHotKey(window.handle(), 1);
}

TEST(Win32Hotkey, RegistrationFailsWhileAnotherWindowHoldsTheKey)
{
    test::TestWindow other(u"Holder of the key", SW_HIDE);
    ASSERT_TRUE(::RegisterHotKey(other.handle(), 7, MOD_CONTROL | MOD_ALT, 'F'));

    Win32Desktop desktop;
    EXPECT_FALSE(desktop.registerHotkey(0, kHotkeyId));

    ::UnregisterHotKey(other.handle(), 7);
    EXPECT_TRUE(desktop.registerHotkey(0, kHotkeyId));
    desktop.unregisterHotkey(0, kHotkeyId);
}

TEST(Win32Hotkey, TheHotkeyWindowIsMessageOnly)
{
    Win32Desktop desktop;
    const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(desktop.hotkeyWindow()));
    ASSERT_NE(window, nullptr);
    // A message-only window: among the children of HWND_MESSAGE, not of the desktop.
    EXPECT_EQ(::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, L"Dwellmark hotkey"), window);
    EXPECT_NE(::GetAncestor(window, GA_PARENT), ::GetDesktopWindow());
}

}  // namespace
}  // namespace dwellmark::platform
