// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux side of the system services: ICU, logind and the termination signals, the XDG
// autostart entry, the desktop portal and the notification server on the session bus.
#include "platform/system_services.h"

#include "platform/linux/desktop_notification.h"
#include "platform/linux/icu_locale.h"
#include "platform/linux/process_memory.h"
#include "platform/linux/session_end.h"
#include "platform/linux/session_end_signals.h"
#include "platform/linux/xdg_autostart.h"
#include "platform/wayland/portal_global_shortcuts.h"

namespace dwellmark::platform {

namespace {

class PortalShortcuts final : public DesktopShortcuts {
public:
    explicit PortalShortcuts(std::function<void(int)> handler)
    {
        portal_.setHandler(std::move(handler));
    }
    bool bind(int id) override { return portal_.bind(id); }
    void release() override { portal_.release(); }

private:
    wayland::PortalGlobalShortcuts portal_;
};

}  // namespace

std::unique_ptr<SystemLocale> makeSystemLocale()
{
    return std::make_unique<IcuLocale>();
}

std::unique_ptr<SessionEndListener> listenForSessionEnd(std::function<void(bool)> handler)
{
    return std::make_unique<SessionEndSources>(std::move(handler));
}

void sessionEndEventLoopRuns()
{
    TerminationSignals::eventLoopRuns();
}

std::unique_ptr<DesktopShortcuts> makeDesktopShortcuts(std::function<void(int)> handler)
{
    return std::make_unique<PortalShortcuts>(std::move(handler));
}

AutostartCommand readAutostartEntry()
{
    return XdgAutostart::readCommand();
}

std::u16string writeAutostartEntry(const AutostartCommand& command)
{
    return XdgAutostart::writeCommand(command);
}

void removeAutostartEntry()
{
    XdgAutostart::remove();
}

QStringList programArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

bool notifyUser(const QString& title, const QString& text)
{
    return sendDesktopNotification(title, text);
}

void releaseFreedMemory()
{
    ReleaseFreedMemory();
}

void settleLargeBlocks()
{
    SettleLargeBlocks();
}

}  // namespace dwellmark::platform
