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

#include "CommandLine.h"
#include "OsPath.h"
#include "core/days/day_report.h"
#include "core/days/period.h"
#include "core/days/report_formats.h"
#include "core/journal/local_time.h"
#include "core/os/system.h"
#include "core/text_file.h"

using namespace dwellmark;

namespace {

constexpr int kReportMistake = 2;

int mistake(const QString& text)
{
    std::fprintf(stderr, "dwellmark: %s\n", text.toLocal8Bit().constData());
    return kReportMistake;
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
    return writeOutput(osPath(command.outputFile), bytes) ? 0 : 1;
}
