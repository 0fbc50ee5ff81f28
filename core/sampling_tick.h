// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/usage_ledger.h"

namespace dwellmark::core {

// Run-time fields of the tick that outlive one run.
struct TickState {
    std::u16string currentWindow;           // window key of the previous tick
    std::int32_t currentWindowSeconds = 0;  // seconds the current window has stayed in front
    bool chimePlayed = false;               // the chime sounded in the current matching minute
    int chimeMinuteOfDay = -1;              // hour * 60 + minute of the last chime, -1 before
};

// What the first half of a tick (sample -> ledger) decided.
struct TickBegin {
    std::u16string windowKey;
    std::u16string executableFileName;
    bool windowSwitched = false;
    // Text for status panel 0 when the window key changed.
    std::optional<std::u16string> switchNotice;
    // Point seconds to hand to the scoring: the stored value + 3, or 3 for a new key.
    std::int32_t pointSeconds = 0;
};

// "Switching Window: " + previous key + " " + duration of previous seconds + " => " + new key.
std::u16string SwitchNotice(const std::u16string& previousKey, std::int32_t previousSeconds,
                            const std::u16string& newKey);

// Builds the keys, detects the switch, counts the window sample and works out the point
// seconds. The scoring runs between BeginTick and FinishTick.
TickBegin BeginTick(UsageLedger& ledger, TickState& state, const std::u16string& title,
                    const std::u16string& imagePath);

// Stores the point seconds left by the scoring, the last-access texts and the application
// sample. Returns the last-access text for lblEndTime.
std::u16string FinishTick(UsageLedger& ledger, const TickBegin& begun,
                          std::int32_t pointSecondsAfterScoring, const std::u16string& imagePath,
                          int hour, int minute);

// Whether minute `minute` is a chime minute for divisor `n` (0 means on the hour only).
bool IsChimeMinute(int minute, int n);

struct ChimeDecision {
    bool play = false;
    std::u16string notice;  // "Played a chime sound at " + time of day, when play
};

// The minute chime, run only while the chime option is on. It sounds once in each matching
// minute, at the first tick of that minute that finds the sound file present.
ChimeDecision DecideMinuteChime(TickState& state, int hour, int minute, int n,
                                const std::u16string& timeOfDayText, bool chimeFileExists);

}  // namespace dwellmark::core
