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
#include "core/journal/journal_owner.h"
#include "core/journal/local_time.h"
#include "core/os/system.h"
#include "core/text_file.h"

using namespace dwellmark;

// The machine's name of the journal as the settings file gives it (MainFormJournal.cpp).
QString journalMachineName(const QString& settingsFile, QString* refusal);

namespace {

constexpr int kReportMistake = 2;

int mistake(const QString& text)
{
    std::fprintf(stderr, "dwellmark: %s\n", text.toLocal8Bit().constData());
    return kReportMistake;
}

// This data folder's own machine folder belongs to another data folder (two that use one
// machine name): the tracker writes no journal there, and the report says why this data
// folder's time is missing from it.
void noteJournalOwner(const QString& journalFolder)
{
    const QString dataFolder = QFileInfo(journalFolder).absolutePath() + QLatin1Char('/');
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString base =
        program.completeSuffix().isEmpty() ? program.fileName() : program.completeBaseName();
    const QString machine = journalMachineName(dataFolder + base + QStringLiteral(".ini"), nullptr);
    const std::filesystem::path ownerFile(
        osPath(dataFolder + QString::fromUtf8(core::kDataFolderOwnerFile)));
    const std::filesystem::path machineFolder(osPath(journalFolder + QLatin1Char('/') + machine));
    try {
        if (!QFileInfo::exists(qtPath(ownerFile.string()))) return;
        const std::optional<std::string> owner = core::JournalFolderOwner(machineFolder);
        if (owner && *owner != core::DataFolderOwnerName(ownerFile)) {
            std::fprintf(stderr,
                         "dwellmark: the journal folder %s belongs to another data folder that "
                         "uses the machine name \"%s\": this data folder's time is not in it.\n",
                         machineFolder.string().c_str(), machine.toUtf8().constData());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dwellmark: %s\n", error.what());
    }
}

// Writes `bytes` to --output. A file is replaced whole through a temporary file beside it, so
// that a write that fails half-way (a full disk, a quota) leaves the old report as it was. A
// FIFO, a device (/dev/stdout) or a link has no file of its own beside it to replace, and is
// written through as it is.
bool writeOutput(const std::string& path, const std::string& bytes)
{
    core::os::FileStatus status;
    if (!core::os::StatusOf(path, status) && status.kind != core::os::FileKind::Folder &&
        !core::os::IsPlainFile(path)) {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (out) return true;
        std::fprintf(stderr, "dwellmark: cannot write the report to %s.\n", path.c_str());
        return false;
    }
    try {
        core::WriteFileAtomically(path, bytes);
        return true;
    } catch (const core::FileError& error) {
        std::fprintf(stderr, "dwellmark: cannot write the report: %s\n", error.what());
        return false;
    }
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
                     "dwellmark: %lld line(s) of the journal were of another shape or beyond "
                     "their day's length and are left out.\n",
                     static_cast<long long>(report.skippedLines));
    }
    for (const core::JournalNotice& skipped : report.skippedFiles) {
        std::fprintf(stderr, "dwellmark: left out %s: %s.\n", skipped.file.c_str(),
                     skipped.reason.c_str());
    }
    if (command.journalFolder.isEmpty()) noteJournalOwner(journalFolder);

    if (command.outputFile.isEmpty()) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
            std::fflush(stdout) != 0) {
            std::fprintf(stderr, "dwellmark: the report could not be written.\n");
            return 1;
        }
        return 0;
    }
    return writeOutput(osPath(command.outputFile), bytes) ? 0 : 1;
}
