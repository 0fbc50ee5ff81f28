// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gnome/shell_registration.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include "platform/gnome/shell_extension_call.h"

namespace dwellmark::platform::gnome {

namespace {

// Half a second apart for half a minute: the shell loads its extensions a moment after it takes
// its name, longer on a loaded machine.
constexpr int kRetryIntervalMs = 500;
constexpr int kRetries = 60;

}  // namespace

ShellRegistration::ShellRegistration(std::function<void()> registered)
    : registered_(std::move(registered)),
      shellWatcher_(QLatin1String(kShellService), QDBusConnection::sessionBus(),
                    QDBusServiceWatcher::WatchForOwnerChange)
{
    connect(&shellWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                shellOwnerChanged(newOwner);
            });
    retryTimer_.setSingleShot(true);
    retryTimer_.setInterval(kRetryIntervalMs);
    connect(&retryTimer_, &QTimer::timeout, this, &ShellRegistration::retry);
}

bool ShellRegistration::registerNow(QString* problem)
{
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(registerMethodCall(), QDBus::Block, kRegisterTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    if (problem)
        *problem = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return false;
}

void ShellRegistration::shellOwnerChanged(const QString& newOwner)
{
    retryTimer_.stop();
    ++shellGeneration_;
    asking_ = false;
    if (newOwner.isEmpty()) return;
    retriesLeft_ = kRetries;
    retry();
}

void ShellRegistration::retry()
{
    if (asking_) return;
    asking_ = true;
    auto* pending = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(registerMethodCall(), kRegisterTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, generation = shellGeneration_](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (generation != shellGeneration_) return;
                asking_ = false;
                answered(finished->reply());
            });
}

void ShellRegistration::answered(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage) {
        retryTimer_.stop();
        registered_();
        return;
    }
    if (--retriesLeft_ > 0) {
        retryTimer_.start();
    } else {
        retryTimer_.stop();
    }
}

}  // namespace dwellmark::platform::gnome
