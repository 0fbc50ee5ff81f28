// SPDX-License-Identifier: GPL-3.0-or-later
// The sampling tick: core decides, the window applies.
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <utility>

#include "UnitMainForm.h"
#include "core/time_text.h"
#include "widgets/TMediaPlayer.h"

using namespace dwellmark;

void TfrmMain::eventSwitchWindow(const std::u16string& previousKey, std::int32_t previousSeconds,
                                 const std::u16string& newKey)
{
    setStatusText(
        0, QString::fromStdU16String(core::SwitchNotice(previousKey, previousSeconds, newKey)));
}

void TfrmMain::sampleForegroundWindow(const platform::LocalTime& now)
{
    const platform::ForegroundSample sample = desktop_.sampleForeground();
    // The privacy rules act before the title reaches the ledger, the journal or a notice.
    const core::ScreenedSample screened = privacy_.screen(sample.title, sample.imagePath);
    if (screened.fate == core::WindowFate::Private || screened.fate == core::WindowFate::Drop) {
        if (screened.fate == core::WindowFate::Private)
            recordJournalSpan(core::JournalKind::Private);
        showFittedText(lblEndTime,
                       QString::fromStdU16String(core::LastAccessText(now.hour, now.minute)));
        return;
    }
    core::TickBegin begun = core::BeginTick(
        ledger, tick, screened.title ? *screened.title : sample.title, sample.imagePath);
    // The first window of the run is no news beside what the start-up said; the user's first
    // switch of window is.
    if (begun.switchNotice && !std::exchange(startupNoticeStands_, false))
        setStatusText(0, QString::fromStdU16String(*begun.switchNotice));

    std::int32_t pointSeconds = begun.pointSeconds;
    const std::int32_t economizedBefore = totalPositiveSeconds;
    const std::int32_t wastedBefore = totalNegativeSeconds;
    GainLosePointWindowMatch(begun.windowKey, pointSeconds, begun.windowSwitched);
    recordJournalSample(begun.windowKey, begun.executableFileName, sample.imagePath,
                        totalPositiveSeconds != economizedBefore,
                        totalNegativeSeconds != wastedBefore);

    const std::u16string lastAccess =
        core::FinishTick(ledger, begun, pointSeconds, sample.imagePath, now.hour, now.minute);
    showFittedText(lblEndTime, QString::fromStdU16String(lastAccess));
}

void TfrmMain::Timer1Timer()
{
    if (tickRunning_) return;
    const QScopedValueRollback<bool> running(tickRunning_, true);
    const platform::LocalTime now = desktop_.localClock();
    if (desktop_.canSampleForeground()) {
        const core::SampleCharge charge = sampleChargeNow();
        if (charge == core::SampleCharge::Window)
            sampleForegroundWindow(now);
        else
            chargeToNothing(charge, now);
    } else {
        // Said at the first tick. Another notice that takes its place (a search, the chime)
        // stands for a whole tick before it comes back, so that it can be read.
        const QString unavailable = QStringLiteral("Tracking is unavailable on this desktop.");
        const QString shown = statusText(0);
        if (shown != unavailable && (!unavailableSaid_ || shown == statusAtLastTick_)) {
            setStatusText(0, unavailable);
        }
        unavailableSaid_ = true;
        // Nothing is charged, but the clock, the chime and the views carry on.
        showFittedText(lblEndTime,
                       QString::fromStdU16String(core::LastAccessText(now.hour, now.minute)));
    }

    if (cbxMinuteToPlay->isChecked()) {
        const QString chimeFile = edtSoundMinuteToPlay->text();
        // The file check runs only in a chime minute, so a normal tick touches no disk, and
        // the time of day is formatted only when the chime may sound.
        const bool due = core::IsChimeMinute(now.minute, edtMinuteToPlay->value());
        const bool canSound = due && QFileInfo(chimeFile).isFile();
        const core::ChimeDecision chime = core::DecideMinuteChime(
            tick, now.hour, now.minute, edtMinuteToPlay->value(),
            canSound ? desktop_.localTime().longTimeText : std::u16string(), canSound);
        if (chime.play) {
            setStatusText(0, QString::fromStdU16String(chime.notice));
            mediaMinuteToPlay->setFileName(chimeFile);
            mediaMinuteToPlay->stop();
            mediaMinuteToPlay->play();
        }
    }

    if (!isMinimized() && !cbxPauseLiveData->isChecked()) SortRefreshRichEdits();
    statusAtLastTick_ = statusText(0);
}
