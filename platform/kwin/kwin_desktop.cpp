// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/kwin_desktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

#include "platform/kwin/kwin_watcher.h"
#include "platform/linux/proc_executable.h"
#include "platform/wayland/desktop_entry_program.h"

namespace dwellmark::platform {

namespace {

constexpr const char* kKWinService = "org.kde.KWin";
constexpr const char* kScriptingPath = "/Scripting";
constexpr const char* kScriptingInterface = "org.kde.kwin.Scripting";
// KWin answers at once; a hung compositor must not hang the program for long.
constexpr int kCallTimeoutMs = 2000;
// A KWin that replaced the old one gets the script when its scripting answers: tried half a
// second apart for half a minute.
constexpr int kReloadIntervalMs = 500;
constexpr int kReloads = 60;

QDBusMessage callScripting(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kKWinService), QLatin1String(kScriptingPath),
                                       QLatin1String(kScriptingInterface), method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
}

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QString KWinDesktop::scriptFolderBesideProgram()
{
    return QCoreApplication::applicationDirPath() + QLatin1String("/kwin");
}

std::unique_ptr<KWinDesktop> KWinDesktop::create(const QString& scriptFolder)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return nullptr;
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(QLatin1String(kKWinService));
    if (!owner.isValid() || owner.value().isEmpty()) return nullptr;
    auto watcher = std::make_unique<kwin::KWinWatcher>(owner.value());
    if (!bus.registerObject(QLatin1String(kwin::KWinWatcher::kPath), watcher.get(),
                            QDBusConnection::ExportAllSlots)) {
        return nullptr;
    }
    std::unique_ptr<KWinDesktop> desktop(new KWinDesktop(scriptFolder, std::move(watcher)));
    if (!desktop->loadWatcherScript()) return nullptr;
    return desktop;
}

KWinDesktop::KWinDesktop(QString scriptFolder, std::unique_ptr<kwin::KWinWatcher> watcher)
    : scriptFolder_(std::move(scriptFolder)),
      watcher_(std::move(watcher)),
      kwinWatcher_(QLatin1String(kKWinService), QDBusConnection::sessionBus(),
                   QDBusServiceWatcher::WatchForOwnerChange)
{
    QObject::connect(&kwinWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, &kwinWatcher_,
                     [this](const QString&, const QString&, const QString& newOwner) {
                         kwinOwnerChanged(newOwner);
                     });
    // KWin takes its name before its scripting is up: loading is tried again for a while.
    reloadTimer_.setInterval(kReloadIntervalMs);
    QObject::connect(&reloadTimer_, &QTimer::timeout, &reloadTimer_, [this] {
        if (loadWatcherScript() || --reloadsLeft_ <= 0) reloadTimer_.stop();
    });
    watcher_->setWindowsHandler([this] { keepOwnWindowsAsAsked(); });
    // KWin reads a started script's file later, on its own: a one-off script is unloaded when it
    // says it is done.
    watcher_->setActionDoneHandler([this](const QString& name) {
        if (pendingActions_.erase(name) != 0) unloadScript(name);
    });
}

KWinDesktop::~KWinDesktop()
{
    for (const QString& name : pendingActions_) unloadScript(name);
    if (!watcherScriptName_.isEmpty()) unloadScript(watcherScriptName_);
    QDBusConnection::sessionBus().unregisterObject(QLatin1String(kwin::KWinWatcher::kPath));
}

void KWinDesktop::kwinOwnerChanged(const QString& newOwner)
{
    watcher_->setKWinOwner(newOwner);
    // What the old KWin had loaded, shown or been asked went with it.
    watcherScriptName_.clear();
    pendingActions_.clear();
    ownWindowsAsked_.clear();
    reloadTimer_.stop();
    if (newOwner.isEmpty() || loadWatcherScript()) return;
    reloadsLeft_ = kReloads;
    reloadTimer_.start();
}

bool KWinDesktop::loadWatcherScript()
{
    QString source = readText(scriptFolder_ + QLatin1String("/dwellmark.js"));
    if (source.isEmpty() || !scriptCopies_.isValid()) return false;
    source.replace(QLatin1String("@DWELLMARK_SERVICE@"),
                   QDBusConnection::sessionBus().baseService());
    watcherScriptName_ =
        runScript(source, QStringLiteral("dwellmark-%1").arg(QCoreApplication::applicationPid()));
    return !watcherScriptName_.isEmpty();
}

QString KWinDesktop::runScript(const QString& source, const QString& name)
{
    // KWin reads scripts from files; each gets a copy of its own, kept until the backend ends.
    const QString path = scriptCopies_.filePath(name + QLatin1String(".js"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    file.write(source.toUtf8());
    file.close();
    // A script left by an earlier run of ours under the same name would shadow this one.
    unloadScript(name);
    const QDBusMessage loaded = callScripting(QStringLiteral("loadScript"), {path, name});
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty() ||
        loaded.arguments().first().toInt() < 0) {
        return {};
    }
    if (callScripting(QStringLiteral("start"), {}).type() != QDBusMessage::ReplyMessage) {
        unloadScript(name);
        return {};
    }
    return name;
}

void KWinDesktop::unloadScript(const QString& name)
{
    callScripting(QStringLiteral("unloadScript"), {name});
}

ForegroundSample KWinDesktop::sampleForeground()
{
    const kwin::KWinActive& active = watcher_->active();
    if (active.serial == 0 || (active.caption.empty() && active.pid == 0)) return {};
    if (imagePathSerial_ != active.serial) {
        // Read once per activation; the process of a window does not change while it is active.
        imagePathSerial_ = active.serial;
        imagePath_ =
            active.pid != 0 ? procfs::executablePathOfProcess(active.pid) : std::u16string();
        if (imagePath_.empty() && !active.resourceClass.empty()) {
            auto known = appIdPrograms_.find(active.resourceClass);
            if (known == appIdPrograms_.end()) {
                known = appIdPrograms_
                            .emplace(active.resourceClass,
                                     wayland::programOfAppId(active.resourceClass))
                            .first;
            }
            imagePath_ = known->second;
        }
    }
    return {active.caption, imagePath_};
}

WindowId KWinDesktop::idOf(const std::string& kwinId)
{
    auto known = ids_.find(kwinId);
    if (known != ids_.end()) return known->second;
    const WindowId id = ids_.size() + 1;
    ids_.emplace(kwinId, id);
    kwinIds_.emplace(id, kwinId);
    return id;
}

const kwin::KWinWindow* KWinDesktop::windowOf(WindowId window) const
{
    const auto kwinId = kwinIds_.find(window);
    if (kwinId == kwinIds_.end()) return nullptr;
    for (const kwin::KWinWindow& candidate : watcher_->windows()) {
        if (candidate.id == kwinId->second) return &candidate;
    }
    return nullptr;
}

WindowId KWinDesktop::findWindowByTitle(const std::u16string& title)
{
    for (const kwin::KWinWindow& candidate : watcher_->windows()) {
        if (candidate.caption == title) return idOf(candidate.id);
    }
    return 0;
}

bool KWinDesktop::isIconic(WindowId window)
{
    const kwin::KWinWindow* known = windowOf(window);
    return known && known->minimized;
}

void KWinDesktop::restoreWindow(WindowId window)
{
    // KWin brings a window forward only by activating it; the activation un-minimizes it first.
    act(window, true, std::nullopt);
}

void KWinDesktop::activateWindow(WindowId window)
{
    act(window, true, std::nullopt);
}

void KWinDesktop::setStaysOnTop(WindowId window, bool onTop)
{
    if (!windowOf(window)) {
        ownKeepAbove_ = onTop;
        ownWindowsAsked_.clear();
        const std::uint32_t ownPid = static_cast<std::uint32_t>(::getpid());
        for (const kwin::KWinWindow& candidate : watcher_->windows()) {
            if (candidate.pid == ownPid) ownWindowsAsked_.insert(candidate.id);
        }
    }
    act(window, false, onTop);
}

void KWinDesktop::keepOwnWindowsAsAsked()
{
    if (!ownKeepAbove_) return;
    const std::uint32_t ownPid = static_cast<std::uint32_t>(::getpid());
    for (const kwin::KWinWindow& candidate : watcher_->windows()) {
        if (candidate.pid != ownPid || candidate.keepAbove == *ownKeepAbove_ ||
            !ownWindowsAsked_.insert(candidate.id).second) {
            continue;
        }
        act(idOf(candidate.id), false, *ownKeepAbove_);
    }
}

bool KWinDesktop::staysOnTop(WindowId window)
{
    if (const kwin::KWinWindow* known = windowOf(window)) return known->keepAbove;
    // Not one of ours to name: the program's own window, found by its process.
    const std::uint32_t ownPid = static_cast<std::uint32_t>(::getpid());
    for (const kwin::KWinWindow& candidate : watcher_->windows()) {
        if (candidate.pid == ownPid) return candidate.keepAbove;
    }
    return false;
}

void KWinDesktop::act(WindowId window, bool activate, std::optional<bool> keepAbove)
{
    QJsonObject action;
    const auto kwinId = kwinIds_.find(window);
    action.insert(QLatin1String("id"),
                  kwinId != kwinIds_.end() ? QString::fromStdString(kwinId->second) : QString());
    action.insert(QLatin1String("pid"), static_cast<qint64>(::getpid()));
    action.insert(QLatin1String("activate"), activate);
    action.insert(QLatin1String("keepAbove"), keepAbove ? QJsonValue(*keepAbove) : QJsonValue());
    const QString name = QStringLiteral("dwellmark-%1-action-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++actionCount_);
    action.insert(QLatin1String("script"), name);
    QString source = readText(scriptFolder_ + QLatin1String("/dwellmark-action.js"));
    if (source.isEmpty()) return;
    source.replace(QLatin1String("@DWELLMARK_SERVICE@"),
                   QDBusConnection::sessionBus().baseService());
    source.replace(QLatin1String("@DWELLMARK_ACTION@"),
                   QString::fromUtf8(QJsonDocument(action).toJson(QJsonDocument::Compact)));
    if (!runScript(source, name).isEmpty()) pendingActions_.insert(name);
}

std::u16string KWinDesktop::idleUnavailableReason() const
{
    return away_.unavailableReason();
}

void KWinDesktop::armIdle(int seconds)
{
    away_.arm(seconds);
}

bool KWinDesktop::isAway()
{
    return away_.isAway();
}

}  // namespace dwellmark::platform
