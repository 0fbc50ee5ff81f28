// SPDX-License-Identifier: GPL-3.0-or-later
// The sampling tick: core decides, the window applies.
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSpinBox>

#include "TMediaPlayer.h"
#include "UnitMainForm.h"

using namespace dwellmark;

void TfrmMain::eventSwitchWindow(const std::u16string& previousKey, std::int32_t previousSeconds,
                                 const std::u16string& newKey)
{
    setStatusText(
        0, QString::fromStdU16String(core::SwitchNotice(previousKey, previousSeconds, newKey)));
}

void TfrmMain::Timer1Timer()
{
    if (tickRunning_) return;
    const QScopedValueRollback<bool> running(tickRunning_, true);
    if (!desktop_.canSampleForeground()) {
        setStatusText(0, QStringLiteral("Tracking is unavailable on this desktop."));
        return;
    }
    const platform::ForegroundSample sample = desktop_.sampleForeground();
    core::TickBegin begun = core::BeginTick(ledger, tick, sample.title, sample.imagePath);
    if (begun.switchNotice) setStatusText(0, QString::fromStdU16String(*begun.switchNotice));

    std::int32_t pointSeconds = begun.pointSeconds;
    GainLosePointWindowMatch(begun.windowKey, pointSeconds, begun.windowSwitched);

    const platform::LocalTime now = desktop_.localTime();
    const std::u16string lastAccess =
        core::FinishTick(ledger, begun, pointSeconds, sample.imagePath, now.hour, now.minute);
    lblEndTime->setText(QString::fromStdU16String(lastAccess));

    if (cbxMinuteToPlay->isChecked()) {
        const QString chimeFile = edtSoundMinuteToPlay->text();
        // The file check runs only in a chime minute, so a normal tick touches no disk.
        const bool due = core::IsChimeMinute(now.minute, edtMinuteToPlay->value());
        const core::ChimeDecision chime =
            core::DecideMinuteChime(tick, now.hour, now.minute, edtMinuteToPlay->value(),
                                    now.longTimeText, due && QFileInfo(chimeFile).isFile());
        if (chime.play) {
            setStatusText(0, QString::fromStdU16String(chime.notice));
            mediaMinuteToPlay->setFileName(chimeFile);
            mediaMinuteToPlay->stop();
            mediaMinuteToPlay->play();
        }
    }

    if (!isMinimized() && !cbxPauseLiveData->isChecked()) SortRefreshRichEdits();
}
