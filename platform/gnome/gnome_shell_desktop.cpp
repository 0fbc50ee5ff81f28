// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gnome/gnome_shell_desktop.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>

#include <unistd.h>

#include "platform/gnome/mutter_idle.h"
#include "platform/gnome/shell_extension_call.h"
#include "platform/gnome/shell_registration.h"
#include "platform/linux/proc_executable.h"
#include "platform/wayland/desktop_entry_program.h"

namespace dwellmark::platform {

using gnome::callExtension;
using gnome::kInterface;
using gnome::kPath;
using gnome::kShellService;

namespace {

std::uint32_t ownPid()
{
    return static_cast<std::uint32_t>(::getpid());
}

}  // namespace

namespace gnome {

void ShellFocusListener::focusChanged(const QString& title, const QString& wmClass, uint pid)
{
    focus.title = title.toStdU16String();
    focus.wmClass = wmClass.toStdString();
    focus.pid = pid;
    ++focus.serial;
}

}  // namespace gnome

const char* GnomeShellDesktop::extensionUuid()
{
    return DWELLMARK_GNOME_EXTENSION_UUID;
}

std::unique_ptr<GnomeShellDesktop> GnomeShellDesktop::create(QString* problem)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return nullptr;
    std::unique_ptr<GnomeShellDesktop> desktop(new GnomeShellDesktop());
    // Listening first, then asking: a focus change in between is not lost.
    if (!bus.connect(QLatin1String(kShellService), QLatin1String(kPath), QLatin1String(kInterface),
                     QStringLiteral("FocusChanged"), desktop->listener_.get(),
                     SLOT(focusChanged(QString, QString, uint)))) {
        return nullptr;
    }
    if (!desktop->registration_->registerNow(problem)) return nullptr;
    if (!desktop->askFocus()) return nullptr;
    return desktop;
}

GnomeShellDesktop::GnomeShellDesktop()
    : listener_(std::make_unique<gnome::ShellFocusListener>()),
      registration_(std::make_unique<gnome::ShellRegistration>([this] { askFocus(); }))
{
}

bool GnomeShellDesktop::askFocus()
{
    const std::uint64_t serial = listener_->focus.serial;
    const QDBusMessage focused = callExtension(QStringLiteral("FocusedWindow"));
    if (focused.type() != QDBusMessage::ReplyMessage || focused.arguments().size() != 3)
        return false;
    // An announcement that came while asking is newer than the answer.
    if (listener_->focus.serial == serial) {
        const QVariantList answer = focused.arguments();
        listener_->focusChanged(answer[0].toString(), answer[1].toString(), answer[2].toUInt());
    }
    return true;
}

GnomeShellDesktop::~GnomeShellDesktop()
{
    QDBusConnection::sessionBus().disconnect(QLatin1String(kShellService), QLatin1String(kPath),
                                             QLatin1String(kInterface),
                                             QStringLiteral("FocusChanged"), listener_.get(),
                                             SLOT(focusChanged(QString, QString, uint)));
}

ForegroundSample GnomeShellDesktop::sampleForeground()
{
    const gnome::ShellFocus& focus = listener_->focus;
    if (focus.title.empty() && focus.pid == 0) return {};
    if (imagePathSerial_ != focus.serial) {
        // Read once per focus change; the process of a window does not change while in front.
        imagePathSerial_ = focus.serial;
        imagePath_ = focus.pid != 0 ? procfs::executablePathOfProcess(focus.pid) : std::u16string();
        if (imagePath_.empty() && !focus.wmClass.empty())
            imagePath_ = wayland::programOfAppId(focus.wmClass);
    }
    return {focus.title, imagePath_};
}

gnome::MutterIdle& GnomeShellDesktop::idle() const
{
    if (!idle_) idle_ = std::make_unique<gnome::MutterIdle>();
    return *idle_;
}

std::u16string GnomeShellDesktop::idleUnavailableReason() const
{
    return idle().unavailableReason();
}

void GnomeShellDesktop::armIdle(int seconds)
{
    if (seconds > 0 || idle_) idle().arm(seconds);
}

bool GnomeShellDesktop::isAway()
{
    return idle_ && idle_->isAway();
}

std::vector<gnome::ShellWindow> GnomeShellDesktop::windows() const
{
    const QDBusMessage reply = callExtension(QStringLiteral("Windows"));
    std::vector<gnome::ShellWindow> result;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return result;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        gnome::ShellWindow window;
        QString title;
        qulonglong id = 0;
        uint pid = 0;
        list.beginStructure();
        list >> id >> title >> pid >> window.minimized >> window.above;
        list.endStructure();
        window.id = id;
        window.title = title.toStdU16String();
        window.pid = pid;
        if (window.id != 0) result.push_back(std::move(window));
    }
    list.endArray();
    return result;
}

std::optional<gnome::ShellWindow> GnomeShellDesktop::windowOf(WindowId window) const
{
    const bool handedOut = handedOut_.count(window) != 0;
    for (const gnome::ShellWindow& candidate : windows()) {
        if (handedOut ? candidate.id == window : candidate.pid == ownPid()) return candidate;
    }
    return std::nullopt;
}

WindowId GnomeShellDesktop::findWindowByTitle(const std::u16string& title)
{
    for (const gnome::ShellWindow& candidate : windows()) {
        if (candidate.title != title) continue;
        handedOut_.insert(candidate.id);
        return candidate.id;
    }
    return 0;
}

bool GnomeShellDesktop::isIconic(WindowId window)
{
    const std::optional<gnome::ShellWindow> known = windowOf(window);
    return known && known->minimized;
}

void GnomeShellDesktop::restoreWindow(WindowId window)
{
    // The extension's activation takes a window out of the minimized state first.
    activateWindow(window);
}

void GnomeShellDesktop::activateWindow(WindowId window)
{
    if (const std::optional<gnome::ShellWindow> known = windowOf(window)) {
        callExtension(QStringLiteral("Activate"), {QVariant::fromValue(qulonglong(known->id))});
    }
}

void GnomeShellDesktop::setStaysOnTop(WindowId window, bool onTop)
{
    // The program asks for its own window before the shell shows it: the extension then keeps
    // the state for the process's first window.
    const bool handedOut = handedOut_.count(window) != 0;
    callExtension(QStringLiteral("MakeAbove"),
                  {QVariant::fromValue(qulonglong(handedOut ? window : 0)),
                   QVariant::fromValue(uint(ownPid())), onTop});
}

bool GnomeShellDesktop::staysOnTop(WindowId window)
{
    const std::optional<gnome::ShellWindow> known = windowOf(window);
    return known && known->above;
}

}  // namespace dwellmark::platform
