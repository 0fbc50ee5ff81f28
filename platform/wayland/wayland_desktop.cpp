// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/wayland_desktop.h"

#include <QSocketNotifier>
#include <QString>

#include <unistd.h>

#include "platform/linux/proc_executable.h"
#include "platform/wayland/desktop_entry_program.h"
#include "platform/wayland/own_window.h"
#include "platform/wayland/toplevel_list.h"

namespace dwellmark::platform {

namespace {

std::u16string fromUtf8(const std::string& text)
{
    return QString::fromStdString(text).toStdU16String();
}

}  // namespace

std::unique_ptr<WaylandDesktop> WaylandDesktop::create()
{
    std::unique_ptr<wayland::ToplevelList> toplevels = wayland::ToplevelList::connect();
    if (!toplevels) return nullptr;
    return std::make_unique<WaylandDesktop>(std::move(toplevels));
}

WaylandDesktop::WaylandDesktop(std::unique_ptr<wayland::ToplevelList> toplevels)
    : toplevels_(std::move(toplevels)),
      sway_(wayland::SwayIpc::fromEnvironment()),
      hyprland_(wayland::HyprlandIpc::fromEnvironment())
{
    // Events are read as they come, so that a sample finds the state already in memory.
    events_ = std::make_unique<QSocketNotifier>(toplevels_->fd(), QSocketNotifier::Read);
    QObject::connect(events_.get(), &QSocketNotifier::activated, events_.get(), [this] {
        if (!toplevels_->pump()) events_->setEnabled(false);
    });
}

WaylandDesktop::~WaylandDesktop() = default;

ForegroundSample WaylandDesktop::sampleForeground()
{
    // Whatever arrived since the event loop last ran counts too.
    toplevels_->pump();
    const wayland::Toplevel* front = toplevels_->activated();
    if (!front) return {};
    return {fromUtf8(front->title), imagePathOf(*front)};
}

std::u16string WaylandDesktop::imagePathOf(const wayland::Toplevel& toplevel)
{
    auto known = programs_.find(toplevel.id);
    if (known != programs_.end() && (known->second.fromProcess ||
                                     known->second.askedAtActivation == toplevel.activatedSerial)) {
        return known->second.path;
    }
    // A window newly in front: ask once per activation, so that a compositor that cannot tell
    // costs one question per focus change and not one per tick.
    std::erase_if(programs_, [this](const auto& entry) { return !toplevels_->find(entry.first); });
    Program program;
    program.askedAtActivation = toplevel.activatedSerial;
    std::optional<std::uint32_t> pid;
    if (sway_) pid = wayland::swayPidOf(sway_->tree(), toplevel.title, toplevel.appId);
    if (!pid && hyprland_) {
        pid = wayland::hyprlandPidOf(hyprland_->activeWindow(), toplevel.title, toplevel.appId);
    }
    if (pid) {
        program.path = procfs::executablePathOfProcess(*pid);
        program.fromProcess = !program.path.empty();
    }
    if (!program.fromProcess) program.path = programOfAppIdCached(toplevel.appId);
    return (programs_[toplevel.id] = program).path;
}

std::u16string WaylandDesktop::programOfAppIdCached(const std::string& appId)
{
    const auto known = appIdPrograms_.find(appId);
    if (known != appIdPrograms_.end()) return known->second;
    return appIdPrograms_[appId] = wayland::programOfAppId(appId);
}

std::u16string WaylandDesktop::staysOnTopUnavailableReason() const
{
    return u"This desktop does not let programs keep a window above the others.";
}

WindowId WaylandDesktop::findWindowByTitle(const std::u16string& title)
{
    toplevels_->pump();
    const wayland::Toplevel* found =
        toplevels_->findByTitle(QString::fromStdU16String(title).toStdString());
    return found ? found->id : 0;
}

bool WaylandDesktop::isIconic(WindowId window)
{
    toplevels_->pump();
    const wayland::Toplevel* toplevel = toplevels_->find(window);
    return toplevel && toplevel->minimized;
}

void WaylandDesktop::restoreWindow(WindowId window)
{
    // Leaving the minimized state alone does not bring a window forward on every compositor;
    // an activation does, and takes it out of the minimized state first.
    toplevels_->activate(toplevelOf(window));
}

void WaylandDesktop::activateWindow(WindowId window)
{
    toplevels_->activate(toplevelOf(window));
}

std::uint64_t WaylandDesktop::toplevelOf(WindowId window)
{
    toplevels_->pump();
    if (toplevels_->find(window)) return window;
    const std::optional<std::string> title = wayland::ownWindowTitle(window);
    if (!title) return 0;
    // Which windows are ours only the compositor's IPC can say; without it the app id must do.
    const auto self = static_cast<std::uint32_t>(::getpid());
    std::optional<std::vector<wayland::WindowName>> ours;
    if (sway_) {
        const QJsonObject tree = sway_->tree();
        if (!tree.isEmpty()) ours = wayland::swayWindowsOfProcess(tree, self);
    } else if (hyprland_) {
        const QJsonArray clients = hyprland_->clients();
        if (!clients.isEmpty()) ours = wayland::hyprlandWindowsOfProcess(clients, self);
    }
    return wayland::chooseOwnToplevel(toplevels_->snapshot(), *title, ours, wayland::ownAppIds())
        .value_or(0);
}

std::u16string WaylandDesktop::idleUnavailableReason() const
{
    return away_.unavailableReason();
}

void WaylandDesktop::armIdle(int seconds)
{
    away_.arm(seconds);
}

bool WaylandDesktop::isAway()
{
    return away_.isAway();
}

}  // namespace dwellmark::platform
