// SPDX-License-Identifier: GPL-3.0-or-later
// Finding, restoring, activating and stacking top-level windows through the Win32 backend.
#include <gtest/gtest.h>

#include "platform/win32/win32_desktop.h"
#include "win32_test_window.h"

namespace dwellmark::platform {
namespace {

TEST(Win32Windows, FindsAMinimizedWindowRestoresAndActivatesIt)
{
    const std::u16string title = u"Notizen – Entwurf 3";
    test::TestWindow window(title, SW_SHOWMINIMIZED);
    ASSERT_NE(window.handle(), nullptr);
    ASSERT_TRUE(test::pumpUntil([&] { return ::IsIconic(window.handle()) != 0; }));

    Win32Desktop desktop;
    const WindowId found = desktop.findWindowByTitle(title);
    ASSERT_EQ(found, window.id());
    EXPECT_TRUE(desktop.isIconic(found));

    desktop.restoreWindow(found);
    desktop.activateWindow(found);
    EXPECT_TRUE(test::pumpUntil([&] { return !desktop.isIconic(found); }));
    EXPECT_TRUE(test::pumpUntil([&] { return ::GetForegroundWindow() == window.handle(); }));
}

TEST(Win32Windows, FindsNoWindowForATitleNoneHas)
{
    test::TestWindow window(u"Notizen – Entwurf 3");
    Win32Desktop desktop;
    EXPECT_EQ(desktop.findWindowByTitle(u"Notizen – Entwurf"), 0u);
    EXPECT_EQ(desktop.findWindowByTitle(u"Notizen – Entwurf 3 "), 0u);
}

TEST(Win32Windows, StaysOnTopGoesOnAndOffWithoutMovingTheWindow)
{
    test::TestWindow window(u"Stacking test");
    ASSERT_NE(window.handle(), nullptr);
    RECT before{};
    ::GetWindowRect(window.handle(), &before);

    Win32Desktop desktop;
    EXPECT_FALSE(desktop.staysOnTop(window.id()));
    desktop.setStaysOnTop(window.id(), true);
    EXPECT_TRUE(desktop.staysOnTop(window.id()));
    EXPECT_NE(::GetWindowLongPtrW(window.handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    desktop.setStaysOnTop(window.id(), false);
    EXPECT_FALSE(desktop.staysOnTop(window.id()));

    RECT after{};
    ::GetWindowRect(window.handle(), &after);
    EXPECT_TRUE(::EqualRect(&before, &after));
}

TEST(Win32Windows, NoWindowIsNeitherIconicNorOnTop)
{
    Win32Desktop desktop;
    EXPECT_FALSE(desktop.isIconic(0));
    EXPECT_FALSE(desktop.staysOnTop(0));
}

TEST(Win32Shell, OpensNothingButWebAddresses)
{
    Win32Desktop desktop;
    // Each of these would start a program or open a file if it reached the shell.
    for (const std::u16string& target :
         {std::u16string(u"notepad"), std::u16string(u"C:\\windows\\system32\\cmd.exe"),
          std::u16string(u"file:///C:/windows/notepad.exe"), std::u16string(u"C:\\windows"),
          std::u16string(u"httpx://example.org"), std::u16string()}) {
        EXPECT_FALSE(desktop.openUrl(target)) << std::string(target.begin(), target.end());
    }
}

}  // namespace
}  // namespace dwellmark::platform
