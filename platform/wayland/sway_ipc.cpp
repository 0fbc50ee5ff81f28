// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/sway_ipc.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace dwellmark::platform::wayland {

namespace {

// Every message, both ways: the magic, the payload's length and the message type, in the
// machine's byte order, then the payload.
constexpr std::array<char, 6> kMagic{'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t kGetTree = 4;
constexpr std::size_t kHeaderSize = kMagic.size() + 2 * sizeof(std::uint32_t);
// A tree of thousands of windows stays far below this; anything larger is no answer of sway's.
constexpr std::uint32_t kLargestReply = 64u << 20;

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

bool sendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receiveAll(int fd, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::recv(fd, data, size, 0);
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<QByteArray> exchange(const std::string& socketPath, std::uint32_t type)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0) return std::nullopt;
    // A hung compositor must not hang the tick for long.
    const timeval limit{1, 0};
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return std::nullopt;
    }

    std::array<char, kHeaderSize> header{};
    const std::uint32_t noPayload = 0;
    std::memcpy(header.data(), kMagic.data(), kMagic.size());
    std::memcpy(header.data() + kMagic.size(), &noPayload, sizeof noPayload);
    std::memcpy(header.data() + kMagic.size() + sizeof noPayload, &type, sizeof type);
    if (!sendAll(socket.fd(), header.data(), header.size())) return std::nullopt;

    if (!receiveAll(socket.fd(), header.data(), header.size())) return std::nullopt;
    std::uint32_t length = 0;
    std::uint32_t replyType = 0;
    std::memcpy(&length, header.data() + kMagic.size(), sizeof length);
    std::memcpy(&replyType, header.data() + kMagic.size() + sizeof length, sizeof replyType);
    if (std::memcmp(header.data(), kMagic.data(), kMagic.size()) != 0 || replyType != type ||
        length > kLargestReply) {
        return std::nullopt;
    }
    QByteArray payload(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (!receiveAll(socket.fd(), payload.data(), length)) return std::nullopt;
    return payload;
}

struct View {
    std::uint32_t pid = 0;
    bool focused = false;
};

// The process of a view; 0 for containers, which have none.
std::uint32_t pidOf(const QJsonObject& node)
{
    const QJsonValue pid = node.value(QLatin1String("pid"));
    return pid.isDouble() && pid.toDouble() > 0 ? static_cast<std::uint32_t>(pid.toDouble()) : 0;
}

QString x11ClassOf(const QJsonObject& node)
{
    return node.value(QLatin1String("window_properties"))
        .toObject()
        .value(QLatin1String("class"))
        .toString();
}

void forEachView(const QJsonObject& node, const std::function<void(const QJsonObject&)>& visit)
{
    if (pidOf(node) != 0) visit(node);
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
            forEachView(child.toObject(), visit);
        }
    }
}

void collectMatches(const QJsonObject& tree, const QString& title, const QString& appId,
                    std::vector<View>& matches)
{
    forEachView(tree, [&](const QJsonObject& view) {
        if (view.value(QLatin1String("name")).toString() != title) return;
        const QString x11Class = x11ClassOf(view);
        if (view.value(QLatin1String("app_id")).toString() == appId ||
            (!x11Class.isEmpty() && x11Class == appId)) {
            matches.push_back({pidOf(view), view.value(QLatin1String("focused")).toBool()});
        }
    });
}

}  // namespace

std::optional<SwayIpc> SwayIpc::fromEnvironment()
{
    const QByteArray path = qgetenv("SWAYSOCK");
    if (path.isEmpty()) return std::nullopt;
    return SwayIpc(path.toStdString());
}

QJsonObject SwayIpc::tree() const
{
    const std::optional<QByteArray> reply = exchange(socketPath_, kGetTree);
    if (!reply) return {};
    return QJsonDocument::fromJson(*reply).object();
}

std::optional<std::uint32_t> swayPidOf(const QJsonObject& tree, const std::string& title,
                                       const std::string& appId)
{
    std::vector<View> matches;
    collectMatches(tree, QString::fromStdString(title), QString::fromStdString(appId), matches);
    for (const View& view : matches) {
        if (view.focused) return view.pid;
    }
    std::set<std::uint32_t> pids;
    for (const View& view : matches) pids.insert(view.pid);
    if (pids.size() == 1) return *pids.begin();
    return std::nullopt;
}

std::vector<WindowName> swayWindowsOfProcess(const QJsonObject& tree, std::uint32_t pid)
{
    std::vector<WindowName> windows;
    forEachView(tree, [&](const QJsonObject& view) {
        if (pidOf(view) != pid) return;
        // The toplevel list gives an X11 window its class where sway has no app id.
        const QJsonValue appId = view.value(QLatin1String("app_id"));
        windows.push_back({view.value(QLatin1String("name")).toString().toStdString(),
                           (appId.isString() ? appId.toString() : x11ClassOf(view)).toStdString()});
    });
    return windows;
}

}  // namespace dwellmark::platform::wayland
