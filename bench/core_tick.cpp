// SPDX-License-Identifier: GPL-3.0-or-later
// The tick's core work (keys, switch detection, ledger updates, chime decision) must not grow
// with the ledger's size: compare a small ledger with one of a year's browser tabs.
#include <benchmark/benchmark.h>

#include <string>

#include "core/sampling_tick.h"
#include "core/text.h"

using namespace dwellmark::core;

namespace {

UsageLedger makeLedger(int keys)
{
    UsageLedger ledger;
    for (int i = 0; i < keys; ++i) {
        const std::u16string title = u"Some browser tab about topic " + decimal(i) + u" - Browser";
        const std::u16string key = MakeWindowKey(title, u"browser");
        ledger.dictWindows.set(key, i % 500 + 1);
        ledger.dictWindowsLastAccess.set(key, u"12:34");
        ledger.dictPointWindows.set(key, (i % 100) * 3);
    }
    ledger.dictApplications.set(u"browser /usr/lib/browser/browser", keys);
    ledger.dictApplicationsLastAccess.set(u"browser /usr/lib/browser/browser", u"12:34");
    return ledger;
}

void BM_CoreTick(benchmark::State& state)
{
    UsageLedger ledger = makeLedger(static_cast<int>(state.range(0)));
    TickState tick;
    const std::u16string path = u"/usr/lib/browser/browser";
    const std::u16string titles[2] = {u"Some browser tab about topic 42 - Browser",
                                      u"Some browser tab about topic 43 - Browser"};
    int i = 0;
    for (auto _ : state) {
        // Alternate between two windows so every tick is a switch with its notice.
        const TickBegin begun = BeginTick(ledger, tick, titles[i & 1], path);
        const std::u16string lastAccess =
            FinishTick(ledger, begun, begun.pointSeconds, path, 12, 35);
        const ChimeDecision chime = DecideMinuteChime(tick, 12, 35, 15, u"12:35:00", true);
        benchmark::DoNotOptimize(lastAccess);
        benchmark::DoNotOptimize(chime);
        ++i;
    }
}
BENCHMARK(BM_CoreTick)->Arg(100)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace
