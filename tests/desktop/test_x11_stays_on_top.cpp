// SPDX-License-Identifier: GPL-3.0-or-later
// "Always on top" on a real Qt main window under openbox.
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "platform/x11/x11_desktop.h"
#include "x11_test_support.h"

namespace dwellmark::test {
namespace {

using platform::X11Desktop;

class X11StaysOnTop : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop_ = X11Desktop::create();
        ASSERT_NE(desktop_, nullptr);
        window_.setWindowTitle("Dwellmark on top");
        window_.resize(300, 200);
        window_.show();
        id_ = static_cast<xcb_window_t>(window_.winId());
        ASSERT_TRUE(x_.waitForClient(id_));
    }

    bool aboveSetTo(bool on)
    {
        return waitUntil([&] { return x_.hasNetWmState(id_, "_NET_WM_STATE_ABOVE") == on; });
    }

    void switchTo(xcb_window_t window)
    {
        ASSERT_TRUE(x_.switchTo(window)) << "window " << window << " never became active";
    }

    TestXClient x_;
    std::unique_ptr<X11Desktop> desktop_;
    QWidget window_;
    xcb_window_t id_ = XCB_WINDOW_NONE;
};

// The stacking changes, the window stays where it was and keeps its native window (Qt's own
// stays-on-top flag would make a new one).
TEST_F(X11StaysOnTop, ChangesTheStackingOnly)
{
    const TestXClient::Geometry before = x_.geometry(id_);
    Xterm other(x_, "Dwellmark ordinary window");

    desktop_->setStaysOnTop(id_, true);
    ASSERT_TRUE(aboveSetTo(true));
    EXPECT_TRUE(desktop_->staysOnTop(id_));
    switchTo(other.window());
    EXPECT_TRUE(waitUntil([&] { return x_.isAbove(id_, other.window()); }));

    desktop_->setStaysOnTop(id_, false);
    ASSERT_TRUE(aboveSetTo(false));
    EXPECT_FALSE(desktop_->staysOnTop(id_));
    switchTo(id_);
    switchTo(other.window());
    EXPECT_TRUE(waitUntil([&] { return x_.isAbove(other.window(), id_); }));

    EXPECT_EQ(static_cast<xcb_window_t>(window_.winId()), id_);
    EXPECT_EQ(x_.geometry(id_), before);
}

// Hiding withdraws the window, and openbox then drops the whole _NET_WM_STATE: a window shown
// again is an ordinary one. Sending the state again right after showing (what restoring from
// the tray does) brings it back.
TEST_F(X11StaysOnTop, HidingDropsItAndShowingNeedsItSentAgain)
{
    desktop_->setStaysOnTop(id_, true);
    ASSERT_TRUE(aboveSetTo(true));

    window_.hide();
    ASSERT_TRUE(waitUntil([&] { return !x_.wmState(id_).has_value(); }));
    EXPECT_FALSE(x_.hasNetWmState(id_, "_NET_WM_STATE_ABOVE"));
    window_.show();
    ASSERT_TRUE(x_.waitForClient(id_));
    waitUntil([&] { return x_.hasNetWmState(id_, "_NET_WM_STATE_ABOVE"); }, 300ms);
    EXPECT_FALSE(x_.hasNetWmState(id_, "_NET_WM_STATE_ABOVE"));

    window_.hide();
    ASSERT_TRUE(waitUntil([&] { return !x_.wmState(id_).has_value(); }));
    window_.show();
    desktop_->setStaysOnTop(id_, true);
    ASSERT_TRUE(x_.waitForClient(id_));
    EXPECT_TRUE(aboveSetTo(true));
    EXPECT_TRUE(desktop_->staysOnTop(id_));
}

// Set or cleared while hidden in the tray (as loading the settings may do), the state is
// written on the window itself and the window manager takes it up when the window is shown.
TEST_F(X11StaysOnTop, SetWhileHiddenHoldsFromTheNextShow)
{
    Xterm other(x_, "Dwellmark ordinary window");
    for (const bool onTop : {true, false}) {
        SCOPED_TRACE(onTop ? "set while hidden" : "cleared while hidden");
        window_.hide();
        ASSERT_TRUE(waitUntil([&] { return !x_.wmState(id_).has_value(); }));
        desktop_->setStaysOnTop(id_, onTop);
        EXPECT_EQ(desktop_->staysOnTop(id_), onTop);

        window_.show();
        ASSERT_TRUE(x_.waitForClient(id_));
        EXPECT_TRUE(aboveSetTo(onTop));
        switchTo(other.window());
        if (onTop) {
            EXPECT_TRUE(waitUntil([&] { return x_.isAbove(id_, other.window()); }));
        } else {
            EXPECT_TRUE(waitUntil([&] { return x_.isAbove(other.window(), id_); }));
        }
    }
}

}  // namespace
}  // namespace dwellmark::test
