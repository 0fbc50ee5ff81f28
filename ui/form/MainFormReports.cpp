// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows and Applications views: both orders, pause and refresh, the total time.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "UnitMainForm.h"
#include "core/live_report.h"
#include "core/time_text.h"
#include "widgets/ReportView.h"

using namespace dwellmark;

namespace {

// A view's lines as of one refresh of its kept report, made only when the view asks. They
// stay what they were through the next refresh, while the view compares its old content
// with the new; a source two refreshes old has no lines.
class ReportLinesSource final : public ReportView::Source {
public:
    explicit ReportLinesSource(std::shared_ptr<const core::LiveReport> report)
        : report_(std::move(report)), version_(report_->version())
    {
    }
    int lineCount() const override
    {
        if (current()) return static_cast<int>(report_->lineCount());
        return previous() ? static_cast<int>(report_->previousLineCount()) : 0;
    }
    QString line(int index) const override
    {
        const auto at = static_cast<std::size_t>(index);
        if (current()) return QString::fromStdU16String(report_->line(at));
        return previous() ? QString::fromStdU16String(report_->previousLine(at)) : QString();
    }
    int longestLine() const override
    {
        const std::size_t longest = current() ? report_->longestLine() : core::LiveReport::npos;
        return longest == core::LiveReport::npos ? -1 : static_cast<int>(longest);
    }
    // The report knows which lines its last refresh touched: a reader is told of a tick
    // without the lines above and below it being made and compared.
    bool changeFrom(const ReportView::Source& previous, Change* change) const override
    {
        const auto* before = dynamic_cast<const ReportLinesSource*>(&previous);
        if (!before || before->report_ != report_ || before->version_ + 1 != version_ ||
            !current()) {
            return false;
        }
        core::LiveReport::ChangedLines changed;
        if (!report_->changedLines(&changed)) return false;
        *change = {static_cast<int>(changed.first), static_cast<int>(changed.previousEnd),
                   static_cast<int>(changed.end)};
        return true;
    }

private:
    bool current() const { return report_->version() == version_; }
    bool previous() const { return report_->version() == version_ + 1; }

    std::shared_ptr<const core::LiveReport> report_;
    std::uint64_t version_;
};

// Brings `report` up to the ledger in `order` and shows it in `view`; returns the total
// seconds of the view (in last-access order, of the keys that have samples).
std::int32_t Show(core::ReportOrder order, core::LiveReport& report, ReportView* view,
                  std::shared_ptr<const core::LiveReport> owner)
{
    report.refresh(order);
    view->setSource(std::make_shared<ReportLinesSource>(std::move(owner)));
    return report.totalSeconds();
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
    // The views are kept in order as the ledger changes rather than sorted again: what they
    // show is the same, at the cost of the keys that changed since the last refresh.
    if (!windowsReport_) {
        windowsReport_ =
            std::make_shared<core::LiveReport>(ledger.dictWindows, ledger.dictWindowsLastAccess);
        applicationsReport_ = std::make_shared<core::LiveReport>(ledger.dictApplications,
                                                                 ledger.dictApplicationsLastAccess);
    }
    const core::ReportOrder order = rdoSortByLastAccess->isChecked() ? core::ReportOrder::LastAccess
                                                                     : core::ReportOrder::TimeSpent;
    const std::int32_t total = Show(order, *windowsReport_, rchWindows, windowsReport_);
    Show(order, *applicationsReport_, rchApplications, applicationsReport_);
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
