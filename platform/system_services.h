// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "platform/autostart_command.h"
#include "platform/desktop.h"

// What the program and its backends ask of the operating system beside the windows of the
// desktop: each system links its own side (platform/linux/, platform/windows/), so nothing here
// names a Linux or a Windows facility.
namespace dwellmark::platform {

// The user's locale with the time of day in its long time format.
class SystemLocale : public Locale {
public:
    // Hours, minutes, seconds and the day-period marker where the locale has one, without a
    // time zone ("3:45:12 PM", "15:45:12").
    virtual std::u16string longTimeText(int hour, int minute, int second) const = 0;
};

// The locale the user chose for this session.
std::unique_ptr<SystemLocale> makeSystemLocale();

// Listens for the session (or the system) asking the program to end, from its creation until it
// is destroyed, and runs the handler for each request (critical: no time is left to save).
class SessionEndListener {
public:
    virtual ~SessionEndListener() = default;
    // The handler's own bracket around its saving: asks the system to wait, naming `reason`.
    virtual void beginShutdownBlock(const std::u16string& reason) = 0;
    virtual void endShutdownBlock() = 0;
};

std::unique_ptr<SessionEndListener> listenForSessionEnd(std::function<void(bool critical)> handler);

// Called from the main event loop's first turn: requests to end that come from now on wait
// for the handler; before it, they end the program at once (nothing has been gathered yet).
void sessionEndEventLoopRuns();

// A desktop-wide shortcut the system grants on request where the windowing system has no
// global keys of its own (a desktop portal); presses go to the handler with their id.
class DesktopShortcuts {
public:
    virtual ~DesktopShortcuts() = default;
    virtual bool bind(int id) = 0;
    virtual void release() = 0;
};

// None where the system has no such service.
std::unique_ptr<DesktopShortcuts> makeDesktopShortcuts(std::function<void(int id)> handler);

// The per-user entry that starts the program at login, where the backend has no way of its own.
AutostartCommand readAutostartEntry();
// Empty on success, else the error to show the user.
std::u16string writeAutostartEntry(const AutostartCommand& command);
void removeAutostartEntry();

// Tells the user `text` outside the program's window (a critical notification titled `title`)
// and waits at most about two seconds for the system to take it, so that it outlives a program
// that ends right after. False when nothing took it.
bool notifyUser(const QString& title, const QString& text);

// The program's command line, whole: on Windows main's arguments are in the ANSI code page,
// which cannot hold every folder name, so the wide command line is read instead.
QStringList programArguments(int argc, char* argv[]);

// Hands the heap's free pages back to the system. Loading a year of history frees as much as
// it keeps (the file, sorting room), and the allocator would otherwise hold on to it for the
// whole run.
void releaseFreedMemory();

// Moves the large blocks that are already filled (a history's maps and views, built at
// start-up) into huge pages where the system has them, so that each wake-up costs less.
void settleLargeBlocks();

}  // namespace dwellmark::platform
