// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and loading a history file of a year's browser tabs (a million window keys) at
// start-up and close must each stay within a second and a half.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "core/history_file.h"
#include "core/text.h"
#include "core/time_text.h"
#include "core/usage_ledger.h"

using namespace dwellmark::core;

namespace {

// A tab title of typical length (about 70 characters with the executable).
std::u16string TabTitle(int i)
{
    return u"Issue " + decimal(i) + u": Something about topic " + decimal(i * 7919 % 100003) +
           u" - Project tracker - Browser";
}

void FillWindows(UsageLedger& ledger, int keys)
{
    ledger.dictWindows.reserve(static_cast<std::size_t>(keys));
    ledger.dictWindowsLastAccess.reserve(static_cast<std::size_t>(keys));
    for (int i = 0; i < keys; ++i) {
        const std::u16string key = MakeWindowKey(TabTitle(i), u"browser");
        ledger.dictWindows.set(key, (i * 2654435761u) % 5000 + 1);
        ledger.dictWindowsLastAccess.set(key, LastAccessText(i % 24, i % 60));
    }
}

std::string ScratchPath(const char* name)
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/dwellmark-bench-" +
           std::to_string(::getpid()) + "-" + name;
}

void BM_SaveHistory(benchmark::State& state)
{
    UsageLedger ledger;
    FillWindows(ledger, static_cast<int>(state.range(0)));
    const std::string path = ScratchPath("save-windows.txt");
    for (auto _ : state) SaveToFile(ledger.dictWindows, ledger.dictWindowsLastAccess, path);
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveHistory)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadHistory(benchmark::State& state)
{
    const std::string path = ScratchPath("load-windows.txt");
    {
        UsageLedger ledger;
        FillWindows(ledger, static_cast<int>(state.range(0)));
        SaveToFile(ledger.dictWindows, ledger.dictWindowsLastAccess, path);
    }
    for (auto _ : state) {
        UsageLedger ledger;
        const auto result = LoadFromFile(ledger.dictWindows, ledger.dictWindowsLastAccess, path);
        if (result.invalid ||
            ledger.dictWindows.size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("the file did not load whole");
        }
        state.PauseTiming();  // freeing the ledger is not part of loading
        ledger = UsageLedger();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadHistory)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
