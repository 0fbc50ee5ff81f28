// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fake/fake_desktop.h"

#include <cstdio>

namespace dwellmark::platform {

void FakeDesktop::pressHotkey(int id)
{
    if (hotkeyHandler_) hotkeyHandler_(id);
}

void FakeDesktop::endSession(bool critical)
{
    if (sessionHandler_) sessionHandler_(critical);
}

void FakeDesktop::setTime(int hour, int minute, int second)
{
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, minute, second, hour < 12 ? "AM" : "PM");
    time = {hour, minute, second, std::u16string(buf, buf + std::char_traits<char>::length(buf))};
}

ForegroundSample FakeDesktop::sampleForeground()
{
    ++sampleCount;
    if (duringSample) duringSample();
    if (!queuedSamples.empty()) {
        ForegroundSample next = queuedSamples.front();
        queuedSamples.pop_front();
        foreground = next;
        return next;
    }
    return foreground;
}

WindowId FakeDesktop::findWindowByTitle(const std::u16string& title)
{
    auto it = windowsByTitle.find(title);
    return it == windowsByTitle.end() ? 0 : it->second;
}

void FakeDesktop::restoreWindow(WindowId window)
{
    restored.push_back(window);
    iconic[window] = false;
}

bool FakeDesktop::registerHotkey(WindowId, int id)
{
    if (!hotkeyAvailable) return false;
    registeredHotkeys.push_back(id);
    return true;
}

void FakeDesktop::unregisterHotkey(WindowId, int id)
{
    ++unregisterCount;
    std::erase(registeredHotkeys, id);
}

bool FakeDesktop::openUrl(const std::u16string& url)
{
    openedUrls.push_back(url);
    return urlOpens;
}

std::u16string FakeDesktop::setAutostartCommand(const AutostartCommand& command)
{
    if (!autostartWriteError.empty()) return autostartWriteError;
    autostartEntry = command;
    return {};
}

}  // namespace dwellmark::platform
