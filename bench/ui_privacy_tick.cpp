// SPDX-License-Identifier: GPL-3.0-or-later
// Privacy rules must cost the tick little: the whole tick at 100,000 window keys, moving
// between tabs as the report benchmarks do, with no rules and with 50 (a third of them regular
// expressions) that none of the tabs matches, so that every rule is tried at every switch.
#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <memory>

#include "core/text.h"
#include "core/time_text.h"
#include "form/Dialogs.h"
#include "form/UnitMainForm.h"
#include "platform/fake/fake_desktop.h"
#include "privacy/PrivacyPage.h"

using namespace dwellmark;

namespace {

class QuietDialogs final : public Dialogs {
public:
    void showMessage(const QString&) override {}
    bool askYesNo(const QString&, const QString&) override { return false; }
    void showError(const QString&) override {}
    QString chooseOpenFile(const QString&) override { return {}; }
};

std::u16string tabTitle(int i)
{
    return u"Issue " + core::decimal(i) + u": Something about topic " +
           core::decimal(i * 7919 % 100003) + u" - Project tracker - Browser";
}

// 50 rules of the kinds people write: pieces of titles and programs, and anchored expressions.
QByteArray fiftyRules()
{
    QByteArray text;
    for (int i = 0; i < 50; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i % 3 == 0)
            text += "private rgx: ^(Chat with|Conversation:) Person " + n + " .* \\| [^|]*$\r\n";
        else if (i % 3 == 1)
            text += "hide pos: Secret project " + n + "\r\n";
        else
            text += "skip pos: | banking-app-" + n + "\r\n";
    }
    return text;
}

void BM_TickWithAndWithoutPrivacyRules(benchmark::State& state)
{
    QTemporaryDir folder;
    platform::FakeDesktop desktop;
    QuietDialogs dialogs;
    const bool rules = state.range(1) == 1;
    if (rules) {
        QFile file(folder.path() + QStringLiteral("/privacy.txt"));
        if (!file.open(QIODevice::WriteOnly) || file.write(fiftyRules()) <= 0) {
            state.SkipWithError("cannot write the rules");
            return;
        }
    }
    TfrmMain form(desktop, dialogs, folder.path() + QStringLiteral("/dwellmark"));
    form.Timer1->stop();
    form.TabbedNotebook1->setCurrentIndex(0);
    form.resize(900, 700);
    form.show();
    const int keys = static_cast<int>(state.range(0));
    for (int i = 0; i < keys; ++i) {
        const std::u16string key = core::MakeWindowKey(tabTitle(i), u"browser");
        form.ledger.dictWindows.set(key, static_cast<std::int32_t>((i * 2654435761u) % 5000 + 1));
        form.ledger.dictWindowsLastAccess.set(key, core::LastAccessText(i / 60 % 24, i % 60));
    }
    form.SortRefreshRichEdits();
    QApplication::processEvents();
    if (form.privacyPage->rules().rules.size() != (rules ? 50u : 0u)) {
        state.SkipWithError("rules not read");
        return;
    }

    int i = 0;
    for (auto _ : state) {
        desktop.foreground = {tabTitle((i * 37) % keys), u"/usr/lib/browser/browser"};
        desktop.setTime(10 + i / 60 % 10, i % 60);
        form.Timer1Timer();
        QApplication::processEvents();
        ++i;
    }
    state.SetLabel(rules ? "50 rules" : "no rules");
}
BENCHMARK(BM_TickWithAndWithoutPrivacyRules)
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
