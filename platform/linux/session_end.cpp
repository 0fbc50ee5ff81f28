// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/session_end.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QSessionManager>

#include "platform/linux/session_end_inhibitor.h"
#include "platform/linux/session_end_signals.h"

namespace dwellmark::platform {

namespace {

const QString kSavingReason = QStringLiteral("Saving settings...");

}  // namespace

SessionEndSources::SessionEndSources(Handler handler, QObject* parent)
    : QObject(parent),
      handler_(std::move(handler)),
      inhibitor_(new LogindInhibitor(this)),
      signals_(new TerminationSignals(this))
{
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
            runHandler();
            // A logout can still be cancelled; a shutdown after it must find us waiting.
            inhibitor_->takeLater(kSavingReason);
        });
    }

    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        bus.connect(QStringLiteral("org.freedesktop.login1"),
                    QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"),
                    QStringLiteral("PrepareForShutdown"), this, SLOT(onPrepareForShutdown(bool)));
    }
    inhibitor_->takeLater(kSavingReason);

    connect(signals_, &TerminationSignals::received, this, &SessionEndSources::onTerminationSignal);
}

SessionEndSources::~SessionEndSources() = default;

void SessionEndSources::beginShutdownBlock(const std::u16string& reason)
{
    inhibitor_->take(QString::fromStdU16String(reason));
}

void SessionEndSources::endShutdownBlock()
{
    inhibitor_->release();
}

void SessionEndSources::runHandler()
{
    if (running_ || !handler_) return;
    running_ = true;
    handler_(false);
    running_ = false;
}

void SessionEndSources::onPrepareForShutdown(bool starting)
{
    if (!starting) {
        // The shutdown was cancelled: be ready for the next one.
        inhibitor_->takeLater(kSavingReason);
        return;
    }
    runHandler();
    // Whatever the handler did, logind must not wait for us any longer.
    inhibitor_->release();
}

void SessionEndSources::onTerminationSignal()
{
    runHandler();
    inhibitor_->release();
    // Not quit(): that would ask the windows to close and run their close handling again.
    QCoreApplication::exit(0);
}

}  // namespace dwellmark::platform
