// SPDX-License-Identifier: GPL-3.0-or-later
// Scoring one tick against a large rule list: every entry is read back from its text and every
// regular expression runs at every tick, so the compiled-pattern cache carries the cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/point_rule.h"
#include "core/point_scoring.h"
#include "core/text.h"

using namespace dwellmark::core;

namespace {

// 100 rules, a third of them regular expressions of the kinds people write for titles; two
// of them (one plain, one regular expression) match the key.
std::vector<std::u16string> makeRules()
{
    std::vector<std::u16string> rules;
    for (int i = 0; i < 98; ++i) {
        const std::u16string n = decimal(i);
        const std::int32_t points = i % 2 ? 10 : -10;
        if (i % 3 == 0) {
            const std::u16string patterns[] = {
                u"^Project " + n + u" - ",  u"(?:Mail|Inbox) \\(" + n + u"\\)",
                u"\\bticket-" + n + u"\\b", u"Report.*\\.txt - Editor" + n + u"$",
                u"(?i)social" + n,          u"^[A-Z]\\w+ \\d{4}-\\d{2}-" + n,
            };
            rules.push_back(FormatRuleEntry(points, i % 16, true, patterns[i % 6]));
        } else {
            rules.push_back(FormatRuleEntry(points, i % 16, false, u"Window title part " + n));
        }
    }
    rules.push_back(FormatRuleEntry(10, 5, false, u"quarterly figures"));
    rules.push_back(FormatRuleEntry(-10, 5, true, u"\\| browser$"));
    return rules;
}

// A 200-character window key.
std::u16string makeKey()
{
    std::u16string title =
        u"Mozilla Thunderbird - quarterly figures for the northern region, draft 7 (edited by "
        u"several people over the last weeks) and a long tail of words to reach the length of "
        u"a busy tab";
    title.resize(190, u'.');
    return title + u" | browser";
}

void scoreTicks(benchmark::State& state, RegexMatcher& matcher)
{
    const std::vector<std::u16string> rules = makeRules();
    const std::u16string key = makeKey();
    ScoringInput in;
    in.windowKey = key;
    in.trayIconIndex = kTrayIconResting;
    std::int32_t pointSeconds = 0;
    if (!GainLosePointWindowMatch(rules, in, matcher).matched) {
        state.SkipWithError("no rule matched the key");
        return;
    }
    for (auto _ : state) {
        in.pointSeconds = pointSeconds + 3;
        const ScoringOutcome out = GainLosePointWindowMatch(rules, in, matcher);
        pointSeconds = out.pointSeconds;
        in.trayIconIndex = out.trayIconIndex;
        benchmark::DoNotOptimize(out);
    }
    state.counters["rules"] = static_cast<double>(rules.size());
    state.counters["regex"] =
        static_cast<double>(std::count_if(rules.begin(), rules.end(), [](const std::u16string& r) {
            return ReadRuleEntry(r)->kind == RuleKind::Regex;
        }));
    state.counters["keyLength"] = static_cast<double>(key.size());
}

void BM_ScoreTick_100Rules(benchmark::State& state)
{
    RegexMatcher matcher;
    state.SetLabel(matcher.usesJit() ? "JIT" : "interpreter");
    scoreTicks(state, matcher);
}
BENCHMARK(BM_ScoreTick_100Rules)->Unit(benchmark::kMicrosecond);

void BM_ScoreTick_100Rules_NoJit(benchmark::State& state)
{
    RegexMatcher::Limits limits;
    limits.useJit = false;
    RegexMatcher matcher(limits);
    scoreTicks(state, matcher);
}
BENCHMARK(BM_ScoreTick_100Rules_NoJit)->Unit(benchmark::kMicrosecond);

// The worst a single hostile pattern can cost a tick: it runs into the match limit every time.
void BM_RunawayPatternAtItsLimit(benchmark::State& state)
{
    RegexMatcher::Limits limits;
    limits.useJit = state.range(0) != 0;
    RegexMatcher matcher(limits);
    const std::u16string key = std::u16string(190, u'a') + u"! | editor";
    for (auto _ : state) {
        const RegexResult r = matcher.test(u"(a+)+$", key);
        if (r.outcome != RegexOutcome::Failed)
            state.SkipWithError("the pattern did not hit its limit");
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(limits.useJit && RegexMatcher::jitAvailable() ? "JIT" : "interpreter");
}
BENCHMARK(BM_RunawayPatternAtItsLimit)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
