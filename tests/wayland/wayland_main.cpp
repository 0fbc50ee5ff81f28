// SPDX-License-Identifier: GPL-3.0-or-later
// The Wayland tier runs inside a headless sway session (tests/wayland/with-sway-session), in
// one QApplication on Qt's Wayland platform, so that the test's own Qt windows are native
// Wayland windows beside the foot terminals it starts.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "wayland");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
