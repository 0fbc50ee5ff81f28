// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/linux/icu_locale.h"

namespace dwellmark::platform {

// A scripted desktop for tests: the test sets what the "OS" answers and reads back what the
// program asked it to do.
class FakeDesktop : public Desktop {
public:
    FakeDesktop() : locale_("en_US") {}

    // --- What the test scripts ---
    bool sampling = true;                        // canSampleForeground()
    ForegroundSample foreground;                 // returned when `queuedSamples` is empty
    std::deque<ForegroundSample> queuedSamples;  // consumed one per sampleForeground()
    LocalTime time{9, 5, 0, u"9:05:00 AM"};
    bool hotkeyAvailable = true;
    bool windowsStartOnTop = false;  // staysOnTop() of a window the program never set
    bool urlOpens = true;
    std::map<std::u16string, WindowId> windowsByTitle;  // findWindowByTitle answers
    std::map<WindowId, bool> iconic;
    AutostartCommand autostartEntry;      // what the entry starts, empty program = none
    std::u16string autostartWriteError;   // non-empty: setAutostartCommand fails with it
    std::function<void()> duringSample;   // runs inside sampleForeground(), e.g. to re-enter
    std::u16string notice;                // sessionNotice()
    std::u16string onTopUnavailable;      // staysOnTopUnavailableReason()
    bool hotkeyFailureIsTheRule = false;  // hotkeyFailureExpected()
    std::u16string idleUnavailable;       // idleUnavailableReason()
    bool idle = false;                    // isAway() while armed: no input for the armed time

    // --- What the program did ---
    int sampleCount = 0;
    std::map<WindowId, bool> onTop;
    std::vector<int> registeredHotkeys;
    int unregisterCount = 0;
    std::vector<std::u16string> openedUrls;
    std::vector<WindowId> restored;
    std::vector<WindowId> activated;
    std::vector<std::u16string> shutdownBlocks;  // reasons, in order
    int shutdownUnblocks = 0;
    int armedIdleSeconds = 0;  // the last armIdle()

    // Delivers a hotkey press / session-end request as the OS would.
    void pressHotkey(int id = 100);
    void endSession(bool critical);
    void setTime(int hour, int minute, int second = 0);

    bool canSampleForeground() const override { return sampling; }
    std::u16string sessionNotice() const override { return notice; }
    ForegroundSample sampleForeground() override;
    LocalTime localTime() override { return time; }
    const Locale& locale() const override { return locale_; }
    void setStaysOnTop(WindowId window, bool top) override { onTop[window] = top; }
    bool staysOnTop(WindowId window) override
    {
        const auto known = onTop.find(window);
        return known == onTop.end() ? windowsStartOnTop : known->second;
    }
    std::u16string staysOnTopUnavailableReason() const override { return onTopUnavailable; }
    std::u16string idleUnavailableReason() const override { return idleUnavailable; }
    void armIdle(int seconds) override { armedIdleSeconds = seconds; }
    bool isAway() override { return armedIdleSeconds > 0 && idle; }
    WindowId findWindowByTitle(const std::u16string& title) override;
    bool isIconic(WindowId window) override { return iconic[window]; }
    void restoreWindow(WindowId window) override;
    void activateWindow(WindowId window) override { activated.push_back(window); }
    bool registerHotkey(WindowId owner, int id) override;
    void unregisterHotkey(WindowId owner, int id) override;
    void setHotkeyHandler(std::function<void(int)> handler) override
    {
        hotkeyHandler_ = std::move(handler);
    }
    bool hotkeyFailureExpected() const override { return hotkeyFailureIsTheRule; }
    bool openUrl(const std::u16string& url) override;
    void setSessionEndHandler(std::function<void(bool)> handler) override
    {
        sessionHandler_ = std::move(handler);
    }
    void beginShutdownBlock(const std::u16string& reason) override
    {
        shutdownBlocks.push_back(reason);
    }
    void endShutdownBlock() override { ++shutdownUnblocks; }
    AutostartCommand autostartCommand() override { return autostartEntry; }
    std::u16string setAutostartCommand(const AutostartCommand& command) override;
    void removeAutostart() override { autostartEntry = {}; }

private:
    IcuLocale locale_;
    std::function<void(int)> hotkeyHandler_;
    std::function<void(bool)> sessionHandler_;
};

}  // namespace dwellmark::platform
