// SPDX-License-Identifier: GPL-3.0-or-later
// Time charged to nothing: "Pause tracking" from the tray, and time away from the keyboard
// when the user sets it apart. Neither touches the ledger, the points or the journal's windows;
// the journal marks the span.
#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <chrono>

#include "UnitMainForm.h"
#include "core/time_text.h"
#include "days/AwayOption.h"
#include "days/DaysPage.h"

using namespace dwellmark;

namespace {

std::int64_t nowUnix()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

constexpr int kQuarterHourSeconds = 15 * 60;
constexpr int kHourSeconds = 60 * 60;

}  // namespace

void TfrmMain::connectTimeApartHandlers()
{
    popupPauseTracking = new QMenu(QStringLiteral("Pause tracking"), this);
    popupPauseTracking->setObjectName(QStringLiteral("popupPauseTracking"));
    const auto item = [this](const char* name, const QString& caption) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        popupPauseTracking->addAction(action);
        return action;
    };
    PauseTracking15 = item("PauseTracking15", QStringLiteral("15 minutes"));
    PauseTracking60 = item("PauseTracking60", QStringLiteral("1 hour"));
    PauseTrackingUntilResumed = item("PauseTrackingUntilResumed", QStringLiteral("Until resumed"));
    popupPauseTracking->addSeparator();
    ResumeTracking1 = item("ResumeTracking1", QStringLiteral("Resume tracking"));
    ResumeTracking1->setEnabled(false);
    popupTrayMenu->insertMenu(Exit1, popupPauseTracking);

    connect(PauseTracking15, &QAction::triggered, this,
            [this] { pauseTracking(kQuarterHourSeconds); });
    connect(PauseTracking60, &QAction::triggered, this, [this] { pauseTracking(kHourSeconds); });
    connect(PauseTrackingUntilResumed, &QAction::triggered, this, [this] { pauseTracking(0); });
    connect(ResumeTracking1, &QAction::triggered, this, &TfrmMain::resumeTracking);
    // The menu shows the pause as it stands, also after a timed one ran out by itself.
    connect(popupTrayMenu, &QMenu::aboutToShow, this, &TfrmMain::showPauseInTrayHint);

    awayOption_ = new AwayOption(QString::fromStdU16String(desktop_.idleUnavailableReason()), this);
    daysPage->addOption(awayOption_);
    connect(awayOption_, &AwayOption::changed, this, &TfrmMain::armAwayWatch);
}

void TfrmMain::pauseTracking(int seconds)
{
    if (seconds > 0)
        trackingPause_.pauseFor(nowUnix(), seconds);
    else
        trackingPause_.pauseUntilResumed();
    showPauseInTrayHint();
}

void TfrmMain::resumeTracking()
{
    trackingPause_.resume();
    showPauseInTrayHint();
}

bool TfrmMain::trackingPaused() const
{
    return trackingPause_.isPaused(nowUnix());
}

void TfrmMain::showPauseInTrayHint()
{
    const std::int64_t now = nowUnix();
    const bool paused = trackingPause_.isPaused(now);
    if (!paused) {
        pauseHint_.clear();
    } else if (const std::optional<std::int64_t> end = trackingPause_.endsAt(now)) {
        // A pause lasts an hour at most, so the time of day alone says when it ends.
        const QTime endTime = QDateTime::fromSecsSinceEpoch(*end).time();
        pauseHint_ = QStringLiteral("Tracking paused until ") +
                     QLocale().toString(endTime, QLocale::ShortFormat);
    } else {
        pauseHint_ = QStringLiteral("Tracking paused until resumed");
    }
    ResumeTracking1->setEnabled(paused);
    setTrayHint(trayBaseHint_);
}

void TfrmMain::armAwayWatch()
{
    const int seconds = awayOption_->active() ? awayOption_->minutes() * 60 : 0;
    if (seconds == awayArmedSeconds_) return;
    awayArmedSeconds_ = seconds;
    desktop_.armIdle(seconds);
}

core::SampleCharge TfrmMain::sampleChargeNow()
{
    const bool paused = trackingPause_.isPaused(nowUnix());
    // A timed pause that ran out takes its words out of the tray hint.
    if (!paused && !pauseHint_.isEmpty()) showPauseInTrayHint();
    // The desktop is asked only while the option is on: with it off, nothing changes.
    const bool awayOn = awayArmedSeconds_ > 0;
    return core::DecideSampleCharge(paused, awayOn, awayOn && !paused && desktop_.isAway());
}

void TfrmMain::chargeToNothing(core::SampleCharge charge, const platform::LocalTime& now)
{
    recordJournalSpan(charge == core::SampleCharge::Paused ? core::JournalKind::Paused
                                                           : core::JournalKind::Away);
    // The clock carries on, as where nothing can be sampled.
    showFittedText(lblEndTime,
                   QString::fromStdU16String(core::LastAccessText(now.hour, now.minute)));
}
