// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop tier runs on a real X server (tests/desktop/with-desktop-session), inside one
// QApplication on the xcb platform: the X11 backend works over Qt's own connection.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
