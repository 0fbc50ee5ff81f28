// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDBusConnection>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/linux/session_bus.h"

namespace fs = std::filesystem;
using dwellmark::platform::settleSessionBusAddress;

namespace {

std::optional<std::string> env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void setEnv(const char* name, const std::optional<std::string>& value)
{
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

// A session with the address and the runtime folder each test sets, given back afterwards.
class SessionBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/dwellmark-session-bus.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        runtime_ = pattern;
    }
    void TearDown() override
    {
        if (listener_ >= 0) ::close(listener_);
        setEnv("DBUS_SESSION_BUS_ADDRESS", savedAddress_);
        setEnv("XDG_RUNTIME_DIR", savedRuntime_);
        fs::remove_all(runtime_);
    }
    // Something at $XDG_RUNTIME_DIR/bus: a listening socket or a plain file.
    void layBus(bool socket)
    {
        const std::string path = runtime_ + "/bus";
        if (!socket) {
            std::ofstream(path) << "no bus";
            return;
        }
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(listener_, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener_, 1), 0);
    }

    std::string runtime_;
    int listener_ = -1;
    const std::optional<std::string> savedAddress_ = env("DBUS_SESSION_BUS_ADDRESS");
    const std::optional<std::string> savedRuntime_ = env("XDG_RUNTIME_DIR");
};

}  // namespace

TEST_F(SessionBusTest, AGivenAddressIsKept)
{
    for (const char* runtime : {"", "/bus-socket"}) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/somewhere/else", 1);
        ::setenv("XDG_RUNTIME_DIR", (runtime_ + runtime).c_str(), 1);
        EXPECT_TRUE(settleSessionBusAddress());
        EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/somewhere/else");
    }
}

TEST_F(SessionBusTest, TheRuntimeFoldersBusIsNamed)
{
    layBus(true);
    for (const std::optional<std::string>& unset : {std::optional<std::string>(), {""}}) {
        setEnv("DBUS_SESSION_BUS_ADDRESS", unset);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        EXPECT_TRUE(settleSessionBusAddress());
        EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + runtime_ + "/bus");
    }
}

// With no bus to be found the D-Bus library would start one (dbus-launch, a dbus-daemon)
// that outlives the program; the address it gets instead fails every connection at once.
TEST_F(SessionBusTest, WithoutABusNoneIsStarted)
{
    struct Case {
        const char* what;
        std::optional<std::string> runtime;
        bool layFile;
    };
    const Case cases[] = {
        {"no XDG_RUNTIME_DIR", std::nullopt, false},
        {"a relative XDG_RUNTIME_DIR", std::string("relative"), false},
        {"no bus in the runtime folder", runtime_, false},
        {"a plain file named bus", runtime_, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.layFile) layBus(false);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setEnv("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_FALSE(settleSessionBusAddress());
        const std::optional<std::string> address = env("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_TRUE(address.has_value());
        EXPECT_NE(address->find("unix:path="), std::string::npos);
        const std::string name = "dwellmark-session-bus-test-" + std::string(c.what);
        EXPECT_FALSE(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromStdString(name))
                .isConnected());
        QDBusConnection::disconnectFromBus(QString::fromStdString(name));
    }
}
