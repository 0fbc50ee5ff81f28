// SPDX-License-Identifier: GPL-3.0-or-later
// The GNOME Shell backend's tests run inside with-gnome-session with a Qt event loop for the bus.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
