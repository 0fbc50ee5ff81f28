// SPDX-License-Identifier: GPL-3.0-or-later
// The day journal seen from the tray: "Today's report" writes today's HTML report to a
// private temporary file and opens it in the default browser.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QUrl>
#include <chrono>

#include "Dialogs.h"
#include "OsPath.h"
#include "UnitMainForm.h"
#include "core/days/day_report.h"
#include "core/days/report_formats.h"
#include "core/journal/local_time.h"

using namespace dwellmark;

void TfrmMain::connectDaysHandlers()
{
    connect(TodaysReport1, &QAction::triggered, this, &TfrmMain::TodaysReport1Click);
}

void TfrmMain::TodaysReport1Click()
{
    // The last minutes too: what waits is written first, as an autosave would.
    appendJournalAtDayEnd();

    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const core::CivilDate today = core::SystemTimeZone().toLocal(now).date;
    core::DayReportRequest request;
    request.journalFolder = std::filesystem::path(osPath(dataFilePath(QStringLiteral("journal"))));
    request.period = {today, today};
    request.periodText = "today";
    std::string page;
    try {
        page = core::ReportHtml(core::BuildDayReport(request));
    } catch (const core::ReportError& error) {
        dialogs_.showMessage(QString::fromUtf8(error.what()));
        return;
    }

    // Readable by this user only: the report holds every window title of the day.
    QTemporaryFile file(
        QDir::temp().absoluteFilePath(QStringLiteral("dwellmark-today-XXXXXX.html")));
    file.setAutoRemove(false);
    if (!file.open() ||
        file.write(page.data(), static_cast<qint64>(page.size())) !=
            static_cast<qint64>(page.size()) ||
        !file.flush()) {
        const QString name = file.fileName();
        file.close();
        if (!name.isEmpty()) QFile::remove(name);
        dialogs_.showError(QStringLiteral("Cannot write today's report to %1.")
                               .arg(QDir::toNativeSeparators(QDir::tempPath())));
        return;
    }
    file.close();
    // One report at a time in the temporary folder: the browser has long read the one before.
    if (!todaysReportFile_.isEmpty()) QFile::remove(todaysReportFile_);
    todaysReportFile_ = file.fileName();
    const QString url = QUrl::fromLocalFile(todaysReportFile_).toString();
    if (!desktop_.openOwnPage(QDir::toNativeSeparators(todaysReportFile_).toStdU16String(),
                              url.toStdU16String()))
        dialogs_.showMessage(QStringLiteral("Unable to open ") + todaysReportFile_);
}
