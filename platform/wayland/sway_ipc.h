// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wayland/window_name.h"

namespace dwellmark::platform::wayland {

// sway's IPC socket (its path is in $SWAYSOCK), opened for each question: the answer is needed
// only when the foreground changes to a window we have not asked about yet.
class SwayIpc {
public:
    // The socket named by $SWAYSOCK; nullopt when it is not set.
    static std::optional<SwayIpc> fromEnvironment();
    explicit SwayIpc(std::string socketPath) : socketPath_(std::move(socketPath)) {}

    // The layout tree (GET_TREE); an empty object when sway cannot be reached or answers
    // nonsense within a second.
    QJsonObject tree() const;

private:
    std::string socketPath_;
};

// The process of the window with this title and app id in sway's layout tree: the focused such
// window, else the one process all such windows share. X11 windows (XWayland) match on their
// class, which sway reports as their app id. Nullopt when nothing in the tree matches for sure.
std::optional<std::uint32_t> swayPidOf(const QJsonObject& tree, const std::string& title,
                                       const std::string& appId);

// The windows of process `pid` in sway's layout tree, in the tree's order.
std::vector<WindowName> swayWindowsOfProcess(const QJsonObject& tree, std::uint32_t pid);

}  // namespace dwellmark::platform::wayland
