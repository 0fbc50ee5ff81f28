// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sampling_tick.h"

#include "core/time_text.h"

namespace dwellmark::core {

std::u16string SwitchNotice(const std::u16string& previousKey, std::int32_t previousSeconds,
                            const std::u16string& newKey)
{
    return u"Switching Window: " + previousKey + u" " + TotalSecToHMS(previousSeconds) + u" => " +
           newKey;
}

TickBegin BeginTick(UsageLedger& ledger, TickState& state, const std::u16string& title,
                    const std::u16string& imagePath)
{
    TickBegin begun;
    begun.executableFileName = ExecutableFileName(imagePath);
    begun.windowKey = MakeWindowKey(title, begun.executableFileName);

    if (begun.windowKey != state.currentWindow) {
        begun.switchNotice =
            SwitchNotice(state.currentWindow, state.currentWindowSeconds, begun.windowKey);
        state.currentWindowSeconds = 0;
        state.currentWindow = begun.windowKey;
        begun.windowSwitched = true;
    } else {
        state.currentWindowSeconds += kSecondsPerSample;
    }

    ledger.dictWindows.set(begun.windowKey, ledger.dictWindows.valueOr(begun.windowKey, 0) + 1);
    begun.pointSeconds = ledger.dictPointWindows.valueOr(begun.windowKey, 0) + kSecondsPerSample;
    return begun;
}

std::u16string FinishTick(UsageLedger& ledger, const TickBegin& begun,
                          std::int32_t pointSecondsAfterScoring, const std::u16string& imagePath,
                          int hour, int minute)
{
    ledger.dictPointWindows.set(begun.windowKey, pointSecondsAfterScoring);
    std::u16string lastAccess = LastAccessText(hour, minute);
    const std::u16string appKey = MakeApplicationKey(begun.executableFileName, imagePath);
    ledger.dictApplicationsLastAccess.set(appKey, lastAccess);
    ledger.dictWindowsLastAccess.set(begun.windowKey, lastAccess);
    ledger.dictApplications.set(appKey, ledger.dictApplications.valueOr(appKey, 0) + 1);
    return lastAccess;
}

bool IsChimeMinute(int minute, int n)
{
    return n == 0 ? minute == 0 : minute % n == 0;
}

ChimeDecision DecideMinuteChime(TickState& state, int hour, int minute, int n,
                                const std::u16string& timeOfDayText, bool chimeFileExists)
{
    ChimeDecision decision;
    if (!IsChimeMinute(minute, n)) {
        state.chimePlayed = false;
        return decision;
    }
    // Remembering which minute sounded (not just a latch) lets the chime sound again in
    // the next matching minute even when every minute matches (n = 1).
    const int minuteOfDay = hour * 60 + minute;
    if (state.chimePlayed && state.chimeMinuteOfDay == minuteOfDay) return decision;
    if (!chimeFileExists) return decision;
    state.chimePlayed = true;
    state.chimeMinuteOfDay = minuteOfDay;
    decision.play = true;
    decision.notice = u"Played a chime sound at " + timeOfDayText;
    return decision;
}

}  // namespace dwellmark::core
