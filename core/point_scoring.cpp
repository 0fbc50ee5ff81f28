// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/point_scoring.h"

#include <algorithm>
#include <limits>

#include "core/point_rule.h"
#include "core/text.h"
#include "core/time_text.h"
#include "core/usage_ledger.h"

namespace dwellmark::core {

namespace {

// The time totals come back from the settings file, so they may stand anywhere in the range;
// they stop at its end instead of wrapping to a negative time.
std::int32_t addSampleSeconds(std::int32_t total)
{
    const std::int64_t sum = std::int64_t{total} + kSecondsPerSample;
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t clampTotalPoints(std::int64_t total)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(total, kMinTotalPoints, kMaxTotalPoints));
}

bool ruleMatches(const PointRule& rule, std::u16string_view windowKey, RegexMatcher& matcher,
                 ScoringOutcome& out)
{
    if (rule.kind == RuleKind::Plain) {
        // An empty pattern occurs nowhere.
        return !rule.pattern.empty() && windowKey.find(rule.pattern) != std::u16string_view::npos;
    }
    const RegexResult result = matcher.test(rule.pattern, windowKey);
    if (result.firstReport) out.problems.push_back(RegexProblemText(rule.pattern, result));
    return result.matched();
}

std::u16string matchText(const PointRule& rule, std::int32_t pointSeconds)
{
    std::u16string text = rule.kind == RuleKind::Regex ? u"Regex " : u"Pos ";
    text += u"Match: ";
    text += rule.pattern;
    text += u' ';
    text += decimal(pointSeconds);
    text += u'/';
    text += decimal(std::int64_t{rule.minutes} * 60);
    text += u" sec (";
    text += decimal(rule.minutes);
    text += u"min for ";
    text += decimal(rule.points);
    text += u" points!)";
    return text;
}

bool soundFileExists(const ScoringInput& input, bool positive)
{
    return input.soundFileExists && input.soundFileExists(positive);
}

}  // namespace

std::u16string RegexProblemText(std::u16string_view pattern, const RegexResult& result)
{
    std::u16string text = result.outcome == RegexOutcome::InvalidPattern
                              ? u"Invalid regular expression: "
                              : u"Regular expression gave up, taken as no match: ";
    text += pattern;
    text += u": ";
    text += result.message;
    return text;
}

ScoringOutcome GainLosePointWindowMatch(const std::vector<std::u16string>& entries,
                                        const ScoringInput& input, RegexMatcher& matcher)
{
    ScoringOutcome out;
    out.pointSeconds = input.pointSeconds;
    out.trayIconIndex = input.trayIconIndex;
    out.totalPoints = input.totalPoints;
    out.totalPositiveSeconds = input.totalPositiveSeconds;
    out.totalNegativeSeconds = input.totalNegativeSeconds;

    for (const std::u16string& entry : entries) {
        const std::optional<PointRule> rule = ReadRuleEntry(entry);
        if (!rule || !ruleMatches(*rule, input.windowKey, matcher, out)) continue;

        out.statusText = matchText(*rule, out.pointSeconds);
        out.trayTooltip = *out.statusText;

        int& icon = out.trayIconIndex;
        if (rule->points > 0) {
            out.totalPositiveSeconds = addSampleSeconds(out.totalPositiveSeconds);
            out.economizedTimeText = TotalSecToHMS(out.totalPositiveSeconds);
            // Only on arrival from a window that did not match a positive rule.
            if (input.windowSwitched && input.playPositiveSound && icon != kTrayIconPositiveTall &&
                icon != kTrayIconPositiveShort && soundFileExists(input, true)) {
                out.playPositiveSound = true;
            }
            icon = icon == kTrayIconPositiveTall ? kTrayIconPositiveShort : kTrayIconPositiveTall;
        } else {
            out.totalNegativeSeconds = addSampleSeconds(out.totalNegativeSeconds);
            out.wastedTimeText = TotalSecToHMS(out.totalNegativeSeconds);
            if (input.windowSwitched && input.playNegativeSound && icon != kTrayIconNegativeTall &&
                icon != kTrayIconNegativeShort && soundFileExists(input, false)) {
                out.playNegativeSound = true;
            }
            icon = icon == kTrayIconNegativeTall ? kTrayIconNegativeShort : kTrayIconNegativeTall;
        }
        out.matched = true;

        if (out.pointSeconds < std::int64_t{rule->minutes} * 60) continue;
        out.pointSeconds = 0;
        out.totalPoints = clampTotalPoints(std::int64_t{out.totalPoints} + rule->points);
        out.totalPointsChanged = true;
        out.balloonText = u"You got " + decimal(rule->points) + u" points! Total Points: " +
                          decimal(out.totalPoints);
        out.trayTooltip = *out.balloonText;
    }

    if (!out.matched) {
        out.trayIconIndex = kTrayIconResting;
        out.trayTooltip = u"Dwellmark";
    }
    if (!out.problems.empty()) {
        std::u16string report;
        for (const std::u16string& problem : out.problems) {
            if (!report.empty()) report += u"; ";
            report += problem;
        }
        out.statusText = std::move(report);
    }
    return out;
}

}  // namespace dwellmark::core
