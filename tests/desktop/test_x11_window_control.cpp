// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a window by its title and bringing it to the front, as the find box does.
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/x11/x11_desktop.h"
#include "x11_test_support.h"

namespace dwellmark::test {
namespace {

using platform::WindowId;
using platform::X11Desktop;

class X11WindowControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop_ = X11Desktop::create();
        ASSERT_NE(desktop_, nullptr);
    }

    void switchTo(xcb_window_t window)
    {
        ASSERT_TRUE(x_.switchTo(window)) << "window " << window << " never became active";
    }

    TestXClient x_;
    std::unique_ptr<X11Desktop> desktop_;
};

TEST_F(X11WindowControl, FindsWindowsByTheirExactTitleOnly)
{
    Xterm first(x_, "Dwellmark find Привет 日本");
    Xterm longer(x_, "Dwellmark find Привет 日本 2");
    Xterm minimized(x_, "Dwellmark find minimized");
    ASSERT_TRUE(x_.minimize(minimized.window()));

    EXPECT_EQ(desktop_->findWindowByTitle(u"Dwellmark find Привет 日本"), first.window());
    EXPECT_EQ(desktop_->findWindowByTitle(u"Dwellmark find Привет 日本 2"), longer.window());
    EXPECT_EQ(desktop_->findWindowByTitle(u"Dwellmark find minimized"), minimized.window());
    for (const std::u16string& other :
         {std::u16string(u"Dwellmark find"), std::u16string(u"dwellmark find привет 日本"),
          std::u16string(u"Dwellmark find Привет 日本 "), std::u16string(u"no such window")}) {
        EXPECT_EQ(desktop_->findWindowByTitle(other), WindowId{0});
    }
}

TEST_F(X11WindowControl, ActivationBringsAWindowInFront)
{
    Xterm wanted(x_, "Dwellmark wanted");
    Xterm other(x_, "Dwellmark other");
    switchTo(other.window());

    const WindowId found = desktop_->findWindowByTitle(u"Dwellmark wanted");
    ASSERT_EQ(found, wanted.window());
    EXPECT_FALSE(desktop_->isIconic(found));
    desktop_->activateWindow(found);
    EXPECT_TRUE(waitUntil([&] { return x_.activeWindow() == wanted.window(); }));
    EXPECT_EQ(desktop_->sampleForeground().title, u"Dwellmark wanted");
}

// What the find box does with a minimized window: restore it. Activating it directly is shown
// as well: openbox then de-iconifies it on its own.
TEST_F(X11WindowControl, MinimizedWindowComesBackInFront)
{
    constexpr uint32_t kNormalState = 1;
    for (const bool throughRestore : {true, false}) {
        SCOPED_TRACE(throughRestore ? "restoreWindow" : "activateWindow");
        Xterm wanted(x_, "Dwellmark iconic");
        Xterm other(x_, "Dwellmark in front");
        ASSERT_TRUE(x_.minimize(wanted.window()));
        switchTo(other.window());

        const WindowId found = desktop_->findWindowByTitle(u"Dwellmark iconic");
        ASSERT_EQ(found, wanted.window());
        ASSERT_TRUE(desktop_->isIconic(found));
        EXPECT_FALSE(desktop_->isIconic(other.window()));
        if (throughRestore) {
            desktop_->restoreWindow(found);
        } else {
            desktop_->activateWindow(found);
        }
        EXPECT_TRUE(waitUntil([&] { return x_.wmState(wanted.window()) == kNormalState; }));
        EXPECT_FALSE(desktop_->isIconic(found));
        EXPECT_FALSE(x_.hasNetWmState(wanted.window(), "_NET_WM_STATE_HIDDEN"));
        EXPECT_TRUE(waitUntil([&] { return x_.activeWindow() == wanted.window(); }));
    }
}

// A window that closed between finding and using it: every call is harmless, and no X error
// reaches Qt (which would print one warning each).
TEST_F(X11WindowControl, VanishedWindowIsHarmless)
{
    static std::vector<std::string> warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            warnings.push_back(text.toStdString());
        });

    const xcb_window_t window = x_.createManagedWindow({{"WM_NAME", {"STRING", "short-lived"}}});
    x_.destroyWindow(window);
    ASSERT_TRUE(waitUntil([&] { return std::ranges::count(x_.clientList(), window) == 0; }));

    EXPECT_FALSE(desktop_->isIconic(window));
    EXPECT_FALSE(desktop_->staysOnTop(window));
    desktop_->setStaysOnTop(window, true);
    desktop_->restoreWindow(window);
    desktop_->activateWindow(window);
    EXPECT_EQ(desktop_->findWindowByTitle(u"short-lived"), WindowId{0});
    // A round trip of our own on the shared connection brings any error in by now.
    desktop_->sampleForeground();
    waitUntil([] { return false; }, 200ms);
    qInstallMessageHandler(previous);
    for (const std::string& warning : warnings) ADD_FAILURE() << warning;

    EXPECT_FALSE(desktop_->isIconic(0));
    EXPECT_FALSE(desktop_->staysOnTop(WindowId{1} << 40));
}

}  // namespace
}  // namespace dwellmark::test
