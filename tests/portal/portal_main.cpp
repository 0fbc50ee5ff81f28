// SPDX-License-Identifier: GPL-3.0-or-later
// The portal tests run on a private session bus (dbus-run-session), where each test starts its
// own stand-in portal.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
