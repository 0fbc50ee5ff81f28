// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/hyprland_ipc.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace dwellmark::platform::wayland {

namespace {

// Hyprland answers "j/activewindow" with one JSON object, "j/clients" with an array of them, and
// closes the connection.
constexpr std::string_view kActiveWindowRequest = "j/activewindow";
constexpr std::string_view kClientsRequest = "j/clients";
constexpr qsizetype kLargestReply = 16 << 20;

QByteArray ask(const std::string& socketPath, std::string_view request)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return {};
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    QByteArray reply;
    const timeval limit{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        std::array<char, 4096> chunk{};
        ssize_t got = 0;
        while ((got = ::recv(fd, chunk.data(), chunk.size(), 0)) > 0 &&
               reply.size() < kLargestReply) {
            reply.append(chunk.data(), got);
        }
        if (got < 0) reply.clear();
    }
    ::close(fd);
    return reply;
}

}  // namespace

std::optional<HyprlandIpc> HyprlandIpc::fromEnvironment()
{
    const QString signature = qEnvironmentVariable("HYPRLAND_INSTANCE_SIGNATURE");
    if (signature.isEmpty() || signature.contains(QLatin1Char('/'))) return std::nullopt;
    const QString inRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/hypr/") +
                              signature + QStringLiteral("/.socket.sock");
    const QString inTmp =
        QStringLiteral("/tmp/hypr/") + signature + QStringLiteral("/.socket.sock");
    const QString path = QFileInfo::exists(inRuntime) ? inRuntime : inTmp;
    return HyprlandIpc(QFile::encodeName(path).toStdString());
}

QJsonObject HyprlandIpc::activeWindow() const
{
    return QJsonDocument::fromJson(ask(socketPath_, kActiveWindowRequest)).object();
}

QJsonArray HyprlandIpc::clients() const
{
    return QJsonDocument::fromJson(ask(socketPath_, kClientsRequest)).array();
}

std::optional<std::uint32_t> hyprlandPidOf(const QJsonObject& activeWindow,
                                           const std::string& title, const std::string& appId)
{
    const QJsonValue pid = activeWindow.value(QLatin1String("pid"));
    if (!pid.isDouble() || pid.toDouble() <= 0) return std::nullopt;
    if (activeWindow.value(QLatin1String("title")).toString() != QString::fromStdString(title) ||
        activeWindow.value(QLatin1String("class")).toString() != QString::fromStdString(appId)) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(pid.toDouble());
}

std::vector<WindowName> hyprlandWindowsOfProcess(const QJsonArray& clients, std::uint32_t pid)
{
    std::vector<WindowName> windows;
    for (const QJsonValue client : clients) {
        const QJsonObject window = client.toObject();
        const QJsonValue windowPid = window.value(QLatin1String("pid"));
        if (!windowPid.isDouble() || windowPid.toDouble() != static_cast<double>(pid)) continue;
        windows.push_back({window.value(QLatin1String("title")).toString().toStdString(),
                           window.value(QLatin1String("class")).toString().toStdString()});
    }
    return windows;
}

}  // namespace dwellmark::platform::wayland
