// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows side of the system services. The session's end, the Run value and the hotkey
// belong to the Win32 backend, which hears the desktop's messages; what stands here until it
// answers for them does nothing.
#include "platform/system_services.h"

#include <windows.h>

#include <shellapi.h>

#include <malloc.h>

#include "platform/windows/qt_system_locale.h"

namespace dwellmark::platform {

namespace {

// Stands in until the Win32 backend answers the session-end query: it hears nothing.
class SessionEndListenerStub final : public SessionEndListener {
public:
    void beginShutdownBlock(const std::u16string&) override {}
    void endShutdownBlock() override {}
};

}  // namespace

std::unique_ptr<SystemLocale> makeSystemLocale()
{
    return std::make_unique<QtSystemLocale>();
}

std::unique_ptr<SessionEndListener> listenForSessionEnd(std::function<void(bool)>)
{
    return std::make_unique<SessionEndListenerStub>();
}

void sessionEndEventLoopRuns() {}

std::unique_ptr<DesktopShortcuts> makeDesktopShortcuts(std::function<void(int)>)
{
    // Windows has global hotkeys of its own (the backend's RegisterHotKey).
    return nullptr;
}

AutostartCommand readAutostartEntry()
{
    return {};
}

std::u16string writeAutostartEntry(const AutostartCommand&)
{
    return u"This build of Dwellmark cannot start with Windows yet.";
}

void removeAutostartEntry() {}

QStringList programArguments(int argc, char* argv[])
{
    QStringList arguments;
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) arguments << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
        return arguments;
    }
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

bool notifyUser(const QString&, const QString&)
{
    // No notification service outside the tray icon, which the window already uses.
    return false;
}

void releaseFreedMemory()
{
    _heapmin();
    HeapCompact(GetProcessHeap(), 0);
}

void settleLargeBlocks()
{
    // Large pages on Windows need a privilege that ordinary users do not hold.
}

}  // namespace dwellmark::platform
