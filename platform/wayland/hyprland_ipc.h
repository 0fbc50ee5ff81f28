// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wayland/window_name.h"

namespace dwellmark::platform::wayland {

// Hyprland's request socket, asked for the active window when the foreground changes to a
// window we have not asked about yet.
class HyprlandIpc {
public:
    // The socket of the Hyprland instance named by $HYPRLAND_INSTANCE_SIGNATURE (in the runtime
    // folder, or in /tmp where older versions put it); nullopt when that is not set.
    static std::optional<HyprlandIpc> fromEnvironment();
    explicit HyprlandIpc(std::string socketPath) : socketPath_(std::move(socketPath)) {}

    // The active window as Hyprland describes it; empty when it cannot be reached.
    QJsonObject activeWindow() const;
    // Every window as Hyprland describes it; empty when it cannot be reached.
    QJsonArray clients() const;

private:
    std::string socketPath_;
};

// The process of `activeWindow` when it is the window with this title and app id (Hyprland calls
// the app id the class); nullopt otherwise.
std::optional<std::uint32_t> hyprlandPidOf(const QJsonObject& activeWindow,
                                           const std::string& title, const std::string& appId);

// The windows of process `pid` among Hyprland's `clients` (whose class is the app id).
std::vector<WindowName> hyprlandWindowsOfProcess(const QJsonArray& clients, std::uint32_t pid);

}  // namespace dwellmark::platform::wayland
