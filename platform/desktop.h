// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/text_collation.h"
#include "platform/autostart_command.h"

namespace dwellmark::platform {

// A native top-level window handle (an X11 window id on X11); 0 means "no window".
using WindowId = std::uint64_t;

struct ForegroundSample {
    // Title of the window in front; empty when there is none or it has no title.
    std::u16string title;
    // Absolute path of the executable that owns the window; empty when there is
    // no window or the owning process cannot be queried.
    std::u16string imagePath;
};

struct LocalTime {
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59
    // The time of day in the user's long time format, e.g. "3:45:12 PM" or "15:45:12".
    std::u16string longTimeText;
};

// The user's locale: how text is compared, lower-cased and encoded on disk.
class Locale : public core::TextCollation {
public:
    // Name of the code page that stands for the "ANSI code page" of data files.
    // On Linux this is always "UTF-8".
    virtual std::string ansiCodePage() const = 0;
};

// Every desktop operation the program needs, behind one interface so that X11, Wayland, a
// null backend and the test fake (and later Win32) can stand in for each other.
// All calls are made on the UI thread. Copying is not allowed.
class Desktop {
public:
    Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    virtual ~Desktop() = default;

    // --- Capabilities -------------------------------------------------------------------
    // False when this backend cannot see the foreground window at all (null backend);
    // the program then says tracking is unavailable instead of recording empty samples.
    virtual bool canSampleForeground() const = 0;

    // What the program should say once at start about what it can see on this desktop (such as
    // only some of its windows); empty when there is nothing to say.
    virtual std::u16string sessionNotice() const { return {}; }

    // --- Sampling (tick) -----------------------------------------------------------------
    // The foreground window's title and its process's image path. Never fails: fields that
    // cannot be read are empty (both empty when unsupported or when no window is in front).
    virtual ForegroundSample sampleForeground() = 0;
    // Local wall-clock time. Always supported.
    virtual LocalTime localTime() = 0;
    // The same without the long time text, which costs a locale formatting that the tick
    // needs only when the chime may sound. By default the whole localTime().
    virtual LocalTime localClock() { return localTime(); }
    // The user's locale rules. Always supported.
    virtual const Locale& locale() const = 0;

    // --- Window showing and stacking -----------------------------------------------------
    // Keeps `window` above ordinary windows (true) or returns it to the normal band,
    // without moving or resizing it. Unsupported: does nothing.
    virtual void setStaysOnTop(WindowId window, bool onTop) = 0;
    // Whether `window` has the stays-on-top state. Unsupported: false.
    virtual bool staysOnTop(WindowId window) = 0;
    // Why setStaysOnTop cannot work on this desktop, said to the user where the option is;
    // empty where it works.
    virtual std::u16string staysOnTopUnavailableReason() const { return {}; }

    // --- Time away from the keyboard --------------------------------------------------------
    // Why this desktop cannot tell how long keyboard and mouse have been left alone, said to
    // the user where the away option is; empty where it can.
    virtual std::u16string idleUnavailableReason() const
    {
        return u"This desktop does not tell programs how long the keyboard and mouse have been "
               u"idle.";
    }
    // Watches for `seconds` without keyboard or mouse input from now on (a new value replaces
    // the last); 0 stops watching. Desktops that tell idleness as events ("idle after N
    // seconds", "input again") set them up here; those with a counter only keep the number.
    virtual void armIdle(int seconds) { (void)seconds; }
    // While armed: whether the armed seconds have passed without input, or the screen is
    // locked. The first input ends it. Unarmed or unsupported: false.
    virtual bool isAway() { return false; }

    // --- Find and activate ---------------------------------------------------------------
    // A top-level window whose title equals `title` exactly; 0 when none (or unsupported).
    virtual WindowId findWindowByTitle(const std::u16string& title) = 0;
    // Whether `window` is minimized (iconic). Unsupported: false.
    virtual bool isIconic(WindowId window) = 0;
    // Restores an iconic window to its normal state. Unsupported: does nothing.
    virtual void restoreWindow(WindowId window) = 0;
    // Brings `window` to the front and gives it the focus. Unsupported: does nothing.
    virtual void activateWindow(WindowId window) = 0;

    // --- Global hotkey Ctrl+Alt+F ----------------------------------------------------------
    // Registers Ctrl+Alt+F for the whole desktop with identifier `id`; presses are delivered
    // to the handler set with setHotkeyHandler. Returns false when another program holds the
    // key or the backend has no global hotkeys.
    virtual bool registerHotkey(WindowId owner, int id) = 0;
    // Releases the hotkey `id`. Does nothing when it is not registered.
    virtual void unregisterHotkey(WindowId owner, int id) = 0;
    virtual void setHotkeyHandler(std::function<void(int id)> handler) = 0;
    // True where a failed registerHotkey is this desktop's rule rather than another program
    // holding the key (Wayland gives programs no global keys without the shortcuts portal): the
    // failure is then told quietly instead of in a box over the window.
    virtual bool hotkeyFailureExpected() const { return false; }

    // --- Shell ---------------------------------------------------------------------------
    // Opens `url` with the user's default handler (never through a shell command line).
    // Returns false when no handler could be started.
    virtual bool openUrl(const std::u16string& url) = 0;
    // Opens a page this program itself wrote (`path`, an .html file; `url`, its file address)
    // with the user's handler for its kind. Returns false when none could be started.
    virtual bool openOwnPage(const std::u16string& path, const std::u16string& url)
    {
        (void)path;
        return openUrl(url);
    }

    // --- Session end -----------------------------------------------------------------------
    // The handler runs once for each request of the desktop session (or the system) to end
    // the program. `critical` is true when there is no time to save anything. The backend
    // ends the program after the handler returns where the request requires it.
    virtual void setSessionEndHandler(std::function<void(bool critical)> handler) = 0;
    // Asks the system to wait for us while files are written, naming `reason`. Unsupported or
    // refused: does nothing.
    virtual void beginShutdownBlock(const std::u16string& reason) = 0;
    virtual void endShutdownBlock() = 0;

    // --- Start at login ---------------------------------------------------------------------
    // What the per-user autostart entry launches; an empty program when there is none.
    virtual AutostartCommand autostartCommand() = 0;
    // Creates or replaces the autostart entry so that it launches `command`.
    // Returns an empty text on success, else the error to show the user.
    virtual std::u16string setAutostartCommand(const AutostartCommand& command) = 0;
    // Removes the autostart entry; a missing entry is no error.
    virtual void removeAutostart() = 0;
};

}  // namespace dwellmark::platform
