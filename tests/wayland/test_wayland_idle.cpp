// SPDX-License-Identifier: GPL-3.0-or-later
// Time away from the keyboard on sway: the compositor's idle notification arrives after the
// armed seconds without input, and a key typed through the virtual keyboard ends it. sway 1.7
// offers KDE's idle protocol, so the backend must find one: no idle source here is a failure.
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

#include "platform/wayland/wayland_desktop.h"
#include "sway_test_support.h"

namespace dwellmark::test {
namespace {

using platform::WaylandDesktop;

bool typeKey()
{
    return QProcess::execute(QStringLiteral("wtype"),
                             {QStringLiteral("-k"), QStringLiteral("Shift_L")}) == 0;
}

TEST(WaylandIdle, AwayAfterTheArmedSecondsUntilAKey)
{
    const std::unique_ptr<WaylandDesktop> desktop = WaylandDesktop::create();
    ASSERT_NE(desktop, nullptr);
    ASSERT_EQ(desktop->idleUnavailableReason(), u"");
    EXPECT_FALSE(desktop->isAway());

    desktop->armIdle(2);
    ASSERT_TRUE(typeKey());
    EXPECT_TRUE(waitUntil([&] { return desktop->isAway(); })) << "no idle notification";
    ASSERT_TRUE(typeKey());
    EXPECT_TRUE(waitUntil([&] { return !desktop->isAway(); })) << "the key did not end it";
    EXPECT_TRUE(waitUntil([&] { return desktop->isAway(); })) << "no second idle notification";

    desktop->armIdle(0);
    EXPECT_FALSE(desktop->isAway());
}

}  // namespace
}  // namespace dwellmark::test
