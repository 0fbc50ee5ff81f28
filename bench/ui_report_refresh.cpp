// SPDX-License-Identifier: GPL-3.0-or-later
// A year of browser tabs must not make the window stutter: one sampling tick with both
// report views refreshed and repainted, at 100,000 and 1,000,000 window keys, in both sort
// orders; the same tick with the day journal kept and without it; and the memory the ledger
// and the views take per key.
#include <malloc.h>
#include <QApplication>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>

#include "core/journal/journal.h"
#include "core/text.h"
#include "core/time_text.h"
#include "form/Dialogs.h"
#include "form/UnitMainForm.h"
#include "platform/fake/fake_desktop.h"
#include "widgets/ReportView.h"

using namespace dwellmark;

struct JournalBenchAccess {
    static void drop(TfrmMain& form) { form.journal_.reset(); }
    static bool kept(const TfrmMain& form) { return form.journal_ != nullptr; }
};

namespace {

class NoDialogs final : public Dialogs {
public:
    void showMessage(const QString&) override {}
    bool askYesNo(const QString&, const QString&) override { return false; }
    void showError(const QString&) override {}
    QString chooseOpenFile(const QString&) override { return {}; }
};

std::u16string TabTitle(int i)
{
    return u"Issue " + core::decimal(i) + u": Something about topic " +
           core::decimal(i * 7919 % 100003) + u" - Project tracker - Browser";
}

const std::u16string kBrowser = u"/usr/lib/browser/browser";

// The main window on a fake desktop, its Windows page in front.
struct Program {
    QTemporaryDir folder;
    platform::FakeDesktop desktop;
    NoDialogs dialogs;
    std::unique_ptr<TfrmMain> form;

    Program()
    {
        form = std::make_unique<TfrmMain>(desktop, dialogs,
                                          folder.path() + QStringLiteral("/dwellmark"));
        form->Timer1->stop();
        form->TabbedNotebook1->setCurrentIndex(0);
        form->resize(900, 700);
        form->show();
        QApplication::processEvents();
    }

    // Window keys as the tick makes them, with point progress for each, and a few dozen
    // applications. Returns the bytes of key text held (one per code unit for these keys, all
    // of whose units fit in a byte).
    std::size_t fill(int keys)
    {
        std::size_t textBytes = 0;
        core::UsageLedger& ledger = form->ledger;
        for (int i = 0; i < keys; ++i) {
            const std::u16string key = core::MakeWindowKey(TabTitle(i), u"browser");
            ledger.dictWindows.set(key, static_cast<std::int32_t>((i * 2654435761u) % 5000 + 1));
            ledger.dictWindowsLastAccess.set(key, core::LastAccessText(i / 60 % 24, i % 60));
            ledger.dictPointWindows.set(key, (i % 100) * 3);
            textBytes += key.size();
        }
        for (int a = 0; a < 40; ++a) {
            const std::u16string path = u"/usr/bin/app" + core::decimal(a);
            const std::u16string key =
                core::MakeApplicationKey(core::ExecutableFileName(path), path);
            ledger.dictApplications.set(key, a * 100 + 1);
            ledger.dictApplicationsLastAccess.set(key, core::LastAccessText(a % 24, a));
            textBytes += key.size();
        }
        return textBytes;
    }
};

// One tick per iteration: the user moves between a handful of tabs they already had open, and
// the views repaint.
void tickThroughTabs(Program& program, int keys, benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        program.desktop.foreground = {TabTitle((i * 37) % keys), kBrowser};
        program.desktop.setTime(10 + i / 60 % 10, i % 60);
        program.form->Timer1Timer();
        QApplication::processEvents();
        ++i;
    }
}

void BM_TickWithBothViews(benchmark::State& state)
{
    Program program;
    const int keys = static_cast<int>(state.range(0));
    program.fill(keys);
    if (state.range(1) == 1) program.form->rdoSortByLastAccess->setChecked(true);
    program.form->SortRefreshRichEdits();
    QApplication::processEvents();

    tickThroughTabs(program, keys, state);
    if (program.form->rchWindows->lineCount() != keys) state.SkipWithError("lines went missing");
    state.SetLabel(state.range(1) == 1 ? "last-access order" : "time-spent order");
}
BENCHMARK(BM_TickWithBothViews)
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The journal adds each sample to what waits for the next save; the tick with it must cost
// about what it costs without (the saves' file work is out of the tick).
void BM_TickWithAndWithoutJournal(benchmark::State& state)
{
    Program program;
    const int keys = static_cast<int>(state.range(0));
    program.fill(keys);
    const bool kept = state.range(1) == 1;
    if (!kept) JournalBenchAccess::drop(*program.form);
    program.form->SortRefreshRichEdits();
    QApplication::processEvents();

    tickThroughTabs(program, keys, state);
    if (JournalBenchAccess::kept(*program.form) != kept) state.SkipWithError("journal state");
    state.SetLabel(kept ? "journal kept" : "no journal");
}
BENCHMARK(BM_TickWithAndWithoutJournal)
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

std::size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t HeapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Heap and resident memory that a million keys add to the running window (ledger and both
// views drawn), per key, beyond the key's own text.
void BM_MemoryPerKey(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Program program;
        malloc_trim(0);
        const std::size_t heapBefore = HeapBytesInUse();
        const std::size_t residentBefore = ResidentBytes();
        const std::size_t textBytes = program.fill(keys);
        program.form->SortRefreshRichEdits();
        QApplication::processEvents();
        const double heapGrowth = static_cast<double>(HeapBytesInUse() - heapBefore);
        const double residentGrowth = static_cast<double>(ResidentBytes() - residentBefore);
        state.counters["heap_B_per_key"] = (heapGrowth - static_cast<double>(textBytes)) / keys;
        state.counters["rss_B_per_key"] = (residentGrowth - static_cast<double>(textBytes)) / keys;
        state.counters["key_text_B_per_key"] = static_cast<double>(textBytes) / keys;
    }
}
BENCHMARK(BM_MemoryPerKey)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
