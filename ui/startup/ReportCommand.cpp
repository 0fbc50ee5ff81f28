// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

#include "CommandLine.h"
#include "OsPath.h"
#include "core/categories/category_file.h"
#include "core/categories/category_report.h"
#include "core/days/day_report.h"
#include "core/days/period.h"
#include "core/days/report_formats.h"
#include "core/journal/local_time.h"

using namespace dwellmark;

namespace {

constexpr int kReportMistake = 2;

int mistake(const QString& text)
{
    std::fprintf(stderr, "dwellmark: %s\n", text.toLocal8Bit().constData());
    return kReportMistake;
}

// A line on standard error that the report goes on after.
void note(const std::string& utf8)
{
    std::fprintf(stderr, "dwellmark: %s\n", QString::fromStdString(utf8).toLocal8Bit().constData());
}

}  // namespace

QString defaultJournalFolder(const QString& programFolder, const QString& dataFolder)
{
    const QString journal = QStringLiteral("journal");
    if (!dataFolder.isEmpty()) return QDir(dataFolder).absoluteFilePath(journal);
    // As a start chooses (see DataFolder.cpp), but by looking only: the program folder when
    // it can be written, else the user's data folder; where the first holds no journal and
    // the second does, the second.
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/dwellmark");
    QString first = QDir(programFolder).absoluteFilePath(journal);
    QString second = QDir(userData).absoluteFilePath(journal);
    if (!QFileInfo(programFolder).isWritable()) std::swap(first, second);
    if (!QFileInfo(first).isDir() && QFileInfo(second).isDir()) return second;
    return first;
}

int runReportCommand(const CommandLine& command, int argc, char* argv[])
{
    // The program's own path, and nothing of a display.
    QCoreApplication app(argc, argv);
    const QString journalFolder =
        command.journalFolder.isEmpty()
            ? defaultJournalFolder(
                  QFileInfo(QCoreApplication::applicationFilePath()).absolutePath(),
                  command.dataFolder)
            : QDir::current().absoluteFilePath(command.journalFolder);

    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const core::CivilDate today = core::SystemTimeZone().toLocal(now).date;
    const int firstDayOfWeek = static_cast<int>(QLocale::system().firstDayOfWeek());
    const std::string periodText = command.reportPeriod.toStdString();
    const core::PeriodParse period = core::ParsePeriod(periodText, today, firstDayOfWeek);
    if (!period.ok) return mistake(QString::fromStdString(period.error));

    core::DayReportRequest request;
    request.journalFolder = std::filesystem::path(osPath(journalFolder));
    request.machine = command.reportMachine.toStdString();
    request.period = period.period;
    request.periodText = periodText;
    core::DayReport report;
    try {
        report = core::BuildDayReport(request);
    } catch (const core::ReportError& error) {
        return mistake(QString::fromUtf8(error.what()));
    }
    if (command.reportByCategory) {
        const core::CategoryFileState categories = core::LoadCategoryFile(request.journalFolder);
        if (!categories.refusal.empty()) return mistake(QString::fromStdString(categories.refusal));
        if (!categories.conflictCopies.empty()) {
            note(core::ConflictCopiesText(categories.conflictCopies));
        }
        auto breakdown = std::make_shared<core::CategoryBreakdown>(
            core::CategorizeReport(report, categories.set.categories));
        for (const std::string& problem : breakdown->problems) note(problem);
        report.categories = std::move(breakdown);
    }
    const std::optional<core::ReportFormat> format =
        core::ParseReportFormat(command.reportFormat.toStdString());
    const std::string bytes = core::WriteReport(report, format.value_or(core::ReportFormat::Text));
    if (report.skippedLines > 0) {
        std::fprintf(stderr,
                     "dwellmark: %lld line(s) of the journal were of another shape and are left "
                     "out.\n",
                     static_cast<long long>(report.skippedLines));
    }

    if (command.outputFile.isEmpty()) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
            std::fflush(stdout) != 0) {
            std::fprintf(stderr, "dwellmark: the report could not be written.\n");
            return 1;
        }
        return 0;
    }
    const std::string path = osPath(command.outputFile);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "dwellmark: cannot write the report to %s.\n", path.c_str());
        return 1;
    }
    return 0;
}
