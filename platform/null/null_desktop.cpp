// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/null/null_desktop.h"

#include <QDesktopServices>
#include <QTime>
#include <QUrl>

namespace dwellmark::platform {

LocalTime NullDesktop::localTime()
{
    const QTime now = QTime::currentTime();
    return {now.hour(), now.minute(), now.second(),
            locale_->longTimeText(now.hour(), now.minute(), now.second())};
}

LocalTime NullDesktop::localClock()
{
    const QTime now = QTime::currentTime();
    return {now.hour(), now.minute(), now.second(), {}};
}

bool NullDesktop::openUrl(const std::u16string& url)
{
    return QDesktopServices::openUrl(QUrl(QString::fromStdU16String(url), QUrl::StrictMode));
}

std::u16string NullDesktop::staysOnTopUnavailableReason() const
{
    return u"Dwellmark cannot keep its window on top on this desktop.";
}

std::u16string NullDesktop::idleUnavailableReason() const
{
    return u"Dwellmark cannot tell how long the keyboard and mouse have been idle on this "
           u"desktop.";
}

bool NullDesktop::registerHotkey(WindowId, int id)
{
    if (!facts_.wayland) return false;
    if (!shortcuts_) {
        shortcuts_ = makeDesktopShortcuts([this](int pressed) {
            if (hotkeyHandler_) hotkeyHandler_(pressed);
        });
        if (!shortcuts_) return false;
    }
    return shortcuts_->bind(id);
}

void NullDesktop::unregisterHotkey(WindowId, int)
{
    if (shortcuts_) shortcuts_->release();
}

void NullDesktop::setHotkeyHandler(std::function<void(int)> handler)
{
    hotkeyHandler_ = std::move(handler);
}

NullDesktop::NullDesktop() : locale_(makeSystemLocale()) {}
NullDesktop::~NullDesktop() = default;

void NullDesktop::setSessionEndHandler(std::function<void(bool)> handler)
{
    sessionEndHandler_ = std::move(handler);
    if (!sessionEndHandler_) {
        // Nobody left to save anything: the default actions of the signals are right again.
        sessionEnd_.reset();
        return;
    }
    if (!sessionEnd_) {
        sessionEnd_ = listenForSessionEnd([this](bool critical) {
            if (sessionEndHandler_) sessionEndHandler_(critical);
        });
    }
}

void NullDesktop::beginShutdownBlock(const std::u16string& reason)
{
    if (sessionEnd_) sessionEnd_->beginShutdownBlock(reason);
}

void NullDesktop::endShutdownBlock()
{
    if (sessionEnd_) sessionEnd_->endShutdownBlock();
}

AutostartCommand NullDesktop::autostartCommand()
{
    return readAutostartEntry();
}

std::u16string NullDesktop::setAutostartCommand(const AutostartCommand& command)
{
    return writeAutostartEntry(command);
}

void NullDesktop::removeAutostart()
{
    removeAutostartEntry();
}

}  // namespace dwellmark::platform
