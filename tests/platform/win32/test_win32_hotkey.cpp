// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+Alt+F through the Win32 backend's own message-only window.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/win32/win32_altgr.h"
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

// What Windows' layouts type at AltGr+F (Ctrl+Alt+F), as ToUnicodeEx answers: Wine's own
// layouts follow the X keyboard and have no AltGr level to ask.
TEST(Win32Hotkey, TheKeyIsLeftToLayoutsThatTypeACharacterThere)
{
    enum Layout { UsEnglish, German, French, Hungarian, Czech, Polish, UsInternational, Russian };
    const auto typedOn = [](void* layout) -> std::u16string {
        switch (static_cast<Layout>(reinterpret_cast<std::uintptr_t>(layout))) {
            case Hungarian:
            case Czech:
                return u"[";
            case UsInternational:
                return u"\u00AD";  // a soft hyphen, still a character the user types
            case UsEnglish:
                return u"\x06";  // what Ctrl+F alone gives: no character
            default:
                return u"";
        }
    };
    const auto layouts = [](std::initializer_list<Layout> list) {
        std::vector<void*> out;
        for (const Layout l : list) {
            out.push_back(reinterpret_cast<void*>(static_cast<std::uintptr_t>(l)));
        }
        return out;
    };
    const struct {
        const char* what;
        std::vector<void*> installed;
        std::u16string typed;
    } cases[] = {
        {"US English alone", layouts({UsEnglish}), u""},
        {"German, French, Polish, Russian", layouts({German, French, Polish, Russian}), u""},
        {"Hungarian", layouts({Hungarian}), u"["},
        {"English first, Czech second", layouts({UsEnglish, Czech}), u"["},
        {"US International", layouts({UsInternational}), u"\u00AD"},
        {"no layouts at all", {}, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win32::CharacterAtCtrlAltF(c.installed, typedOn), c.typed) << c.what;
    }
}

TEST(Win32Hotkey, ALayoutThatTypesAtTheKeyKeepsItAndTheNoticeSaysHowToHaveAnother)
{
    Win32Desktop desktop;
    desktop.setAltGrProbe([] { return std::u16string(u"["); });
    EXPECT_FALSE(desktop.registerHotkey(0, kHotkeyId));
    EXPECT_TRUE(desktop.hotkeyFailureExpected());
    const std::u16string notice = desktop.sessionNotice();
    EXPECT_NE(notice.find(u"--find"), std::u16string::npos);
    EXPECT_NE(notice.find(u"\"Shortcut key\""), std::u16string::npos);
    // The key is free for the layout: another program may take it.
    test::TestWindow window(u"Other holder", SW_HIDE);
    EXPECT_TRUE(::RegisterHotKey(window.handle(), 1, MOD_CONTROL | MOD_ALT, 'F'));
    ::UnregisterHotKey(window.handle(), 1);

    // None types there: the key is registered, and nothing is said.
    desktop.setAltGrProbe([] { return std::u16string(); });
    EXPECT_TRUE(desktop.registerHotkey(0, kHotkeyId));
    EXPECT_FALSE(desktop.hotkeyFailureExpected());
    EXPECT_TRUE(desktop.sessionNotice().empty());
    desktop.unregisterHotkey(0, kHotkeyId);
}

}  // namespace
}  // namespace dwellmark::platform
