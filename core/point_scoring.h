// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/regex_matcher.h"

namespace dwellmark::core {

// Tray images picked by the scoring.
inline constexpr int kTrayIconResting = 0;
inline constexpr int kTrayIconPositiveTall = 1;
inline constexpr int kTrayIconPositiveShort = 2;
inline constexpr int kTrayIconNegativeTall = 3;
inline constexpr int kTrayIconNegativeShort = 4;

inline constexpr std::int32_t kMaxTotalPoints = 999999;
inline constexpr std::int32_t kMinTotalPoints = -999999;

// What one tick's scoring reads.
struct ScoringInput {
    std::u16string_view windowKey;
    std::int32_t pointSeconds = 0;  // the window's progress, this tick's 3 seconds included
    bool windowSwitched = false;
    int trayIconIndex = kTrayIconResting;
    std::int32_t totalPoints = 0;
    std::int32_t totalPositiveSeconds = 0;
    std::int32_t totalNegativeSeconds = 0;
    bool playPositiveSound = false;  // the "positive window" sound option is on
    bool playNegativeSound = false;
    // Whether the sound file of a positive (true) or negative (false) rule exists. Asked only
    // when that sound is otherwise due, so that a normal tick touches no disk. Unset means no.
    std::function<bool(bool positive)> soundFileExists;
};

// What one tick's scoring did. The window applies it: every field holds the final state
// after all rules have acted.
struct ScoringOutcome {
    std::int32_t pointSeconds = 0;  // to be stored back for the window key
    bool matched = false;           // at least one usable rule matched
    // Status panel 0, when the scoring wrote it; otherwise the panel keeps its text.
    std::optional<std::u16string> statusText;
    std::u16string trayTooltip;  // always written: the last match or award text, or "Dwellmark"
    int trayIconIndex = kTrayIconResting;
    std::int32_t totalPoints = 0;
    bool totalPointsChanged = false;
    std::int32_t totalPositiveSeconds = 0;
    std::int32_t totalNegativeSeconds = 0;
    // Duration texts for the economized and wasted time labels, when they changed.
    std::optional<std::u16string> economizedTimeText;
    std::optional<std::u16string> wastedTimeText;
    // "You got N points! Total Points: T" of the last award in this tick. The balloon shows
    // it when the balloon option is on; the text is kept either way.
    std::optional<std::u16string> balloonText;
    bool playPositiveSound = false;
    bool playNegativeSound = false;
    // Regular expressions reported for the first time in this tick (invalid, or giving up on
    // their limits); they are taken as not matching.
    std::vector<std::u16string> problems;
};

// "Invalid regular expression: " + pattern + ": " + reason, and the like for a pattern that
// gave up on its limits.
std::u16string RegexProblemText(std::u16string_view pattern, const RegexResult& result);

// Scores one tick: every usable rule in `entries` (rule-list order) that matches the window
// key acts, in order, with no early exit. A rule whose minutes are reached awards and resets
// the shared point seconds, so a later rule awards in the same tick only with 0 minutes. When a
// regular expression is reported for the first time, the report is the status text of this tick, so
// that it is not overwritten by a later rule's text.
ScoringOutcome GainLosePointWindowMatch(const std::vector<std::u16string>& entries,
                                        const ScoringInput& input, RegexMatcher& matcher);

}  // namespace dwellmark::core
