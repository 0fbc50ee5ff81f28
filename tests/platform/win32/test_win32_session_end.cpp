// SPDX-License-Identifier: GPL-3.0-or-later
// The session-end query as the system sends it to the backend's hidden top-level window.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/win32_desktop.h"
#include "win32_test_window.h"

namespace dwellmark::platform {
namespace {

HWND sessionWindowOf(const Win32Desktop& desktop)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(desktop.sessionWindow()));
}

TEST(Win32SessionEnd, TheQueryIsToldOnceAndAnsweredYes)
{
    struct Case {
        LPARAM flags;
        bool critical;
    };
    for (const Case c : {Case{0, false}, Case{ENDSESSION_LOGOFF, false},
                         Case{static_cast<LPARAM>(ENDSESSION_CRITICAL), true}}) {
        Win32Desktop desktop;
        std::vector<bool> told;
        desktop.setSessionEndHandler([&](bool critical) { told.push_back(critical); });
        const HWND window = sessionWindowOf(desktop);
        ASSERT_NE(window, nullptr);

        EXPECT_EQ(::SendMessageW(window, WM_QUERYENDSESSION, 0, c.flags), TRUE);
        // The end that follows the query saves nothing a second time.
        ::SendMessageW(window, WM_ENDSESSION, TRUE, c.flags);
        EXPECT_EQ(told, std::vector<bool>{c.critical}) << c.flags;
    }
}

TEST(Win32SessionEnd, AnEndWithoutAQueryIsToldToo)
{
    Win32Desktop desktop;
    std::vector<bool> told;
    desktop.setSessionEndHandler([&](bool critical) { told.push_back(critical); });
    const HWND window = sessionWindowOf(desktop);
    ASSERT_NE(window, nullptr);

    // A cancelled end (wParam FALSE) is no end.
    ::SendMessageW(window, WM_ENDSESSION, FALSE, 0);
    EXPECT_TRUE(told.empty());
    ::SendMessageW(window, WM_ENDSESSION, TRUE, static_cast<LPARAM>(ENDSESSION_CRITICAL));
    EXPECT_EQ(told, std::vector<bool>{true});
    // A later round is told again.
    ::SendMessageW(window, WM_QUERYENDSESSION, 0, 0);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST(Win32SessionEnd, TheSessionWindowIsAHiddenTopLevelWindow)
{
    Win32Desktop desktop;
    const HWND window = sessionWindowOf(desktop);
    ASSERT_NE(window, nullptr);
    // Top-level, so that the system's broadcast of the query reaches it; never shown.
    EXPECT_EQ(::GetAncestor(window, GA_PARENT), ::GetDesktopWindow());
    EXPECT_FALSE(::IsWindowVisible(window));
}

}  // namespace
}  // namespace dwellmark::platform
