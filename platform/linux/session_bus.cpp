// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace dwellmark::platform {

namespace {

// A path below a character device cannot exist, whoever asks: no one can put a bus there.
constexpr const char* kNoSessionBus = "unix:path=/dev/null/no-session-bus";

// The socket the user's session manager (systemd --user, a login manager) keeps a bus on.
std::string runtimeBusSocket()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return {};
    const std::string socket = std::string(runtime) + "/bus";
    struct stat st {};
    if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
        return {};
    return socket;
}

}  // namespace

bool settleSessionBusAddress()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') return true;
    const std::string socket = runtimeBusSocket();
    if (!socket.empty()) {
        // The D-Bus library would find it too; named here, every part of the program (and what
        // it starts) uses the same bus.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
        return true;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1);
    return false;
}

}  // namespace dwellmark::platform
