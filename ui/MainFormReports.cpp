// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows and Applications views: both orders, pause and refresh, the total time.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "ReportView.h"
#include "UnitMainForm.h"
#include "core/report_views.h"
#include "core/time_text.h"

using namespace dwellmark;

namespace {

// A view's lines, made from the ledger as it stood at the rebuild, only when the view asks.
class ReportLinesSource final : public ReportView::Source {
public:
    explicit ReportLinesSource(core::ReportSnapshot snapshot) : snapshot_(std::move(snapshot)) {}
    int lineCount() const override { return static_cast<int>(snapshot_.lineCount()); }
    QString line(int index) const override
    {
        return QString::fromStdU16String(snapshot_.line(static_cast<std::size_t>(index)));
    }
    int longestLine() const override
    {
        const std::size_t longest = snapshot_.longestLine();
        return longest == core::ReportSnapshot::npos ? -1 : static_cast<int>(longest);
    }

private:
    core::ReportSnapshot snapshot_;
};

std::int32_t Show(core::ReportOrder order, const core::CountMap& counts, ReportView* view,
                  const core::TextMap& lastAccess)
{
    core::ReportSnapshot snapshot = core::ReportSnapshot::Build(order, counts, lastAccess);
    const std::int32_t total = snapshot.totalSeconds();
    view->setSource(std::make_shared<ReportLinesSource>(std::move(snapshot)));
    return total;
}

// Fills `view` from `counts`, most time first; returns the total seconds of its lines.
std::int32_t SortAndShow(const core::CountMap& counts, ReportView* view,
                         const core::TextMap& lastAccess)
{
    return Show(core::ReportOrder::TimeSpent, counts, view, lastAccess);
}

// Fills `view` from `lastAccess`, latest first; returns the total seconds of the keys that
// have samples.
std::int32_t SortByTimeAndShow(const core::CountMap& counts, ReportView* view,
                               const core::TextMap& lastAccess)
{
    return Show(core::ReportOrder::LastAccess, counts, view, lastAccess);
}

// Runs `reaction` once whenever `button` becomes the chosen one, however that happens (a
// click, the arrow keys, an assistive tool's toggle, setChecked), and once for a click on the
// button already chosen, which redraws as every click does.
void connectSortButton(QRadioButton* button, TfrmMain* form, void (TfrmMain::*reaction)())
{
    auto chosenByThisClick = std::make_shared<bool>(false);
    QObject::connect(button, &QAbstractButton::pressed, form,
                     [chosenByThisClick] { *chosenByThisClick = false; });
    QObject::connect(button, &QAbstractButton::toggled, form,
                     [form, reaction, chosenByThisClick](bool chosen) {
                         if (!chosen) return;
                         *chosenByThisClick = true;
                         (form->*reaction)();
                     });
    QObject::connect(button, &QAbstractButton::clicked, form, [form, reaction, chosenByThisClick] {
        if (!*chosenByThisClick) (form->*reaction)();
        *chosenByThisClick = false;
    });
}

}  // namespace

void TfrmMain::connectReportHandlers()
{
    connectSortButton(rdoSortByTimeSpent, this, &TfrmMain::rdoSortByTimeSpentClick);
    connectSortButton(rdoSortByLastAccess, this, &TfrmMain::rdoSortByLastAccessClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmMain::btnRefreshClick);
    // toggled, not clicked: Refresh follows the flag however it is set.
    connect(cbxPauseLiveData, &QCheckBox::toggled, this, &TfrmMain::cbxPauseLiveDataClick);
}

void TfrmMain::SortRefreshRichEdits()
{
    std::int32_t total = 0;
    if (rdoSortByLastAccess->isChecked()) {
        total = SortByTimeAndShow(ledger.dictWindows, rchWindows, ledger.dictWindowsLastAccess);
        SortByTimeAndShow(ledger.dictApplications, rchApplications,
                          ledger.dictApplicationsLastAccess);
    } else {
        total = SortAndShow(ledger.dictWindows, rchWindows, ledger.dictWindowsLastAccess);
        SortAndShow(ledger.dictApplications, rchApplications, ledger.dictApplicationsLastAccess);
    }
    setStatusText(
        1, QStringLiteral("Total Time: ") + QString::fromStdU16String(core::TotalSecToHMS(total)));
}

void TfrmMain::cbxPauseLiveDataClick()
{
    btnRefresh->setEnabled(cbxPauseLiveData->isChecked());
    if (!cbxPauseLiveData->isChecked()) SortRefreshRichEdits();
}

void TfrmMain::btnRefreshClick()
{
    SortRefreshRichEdits();
}

void TfrmMain::rdoSortByTimeSpentClick()
{
    SortRefreshRichEdits();
}

void TfrmMain::rdoSortByLastAccessClick()
{
    SortRefreshRichEdits();
}
