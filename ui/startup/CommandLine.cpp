// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include <QCommandLineParser>
#include <cstdio>

#include "platform/system_services.h"

namespace {

constexpr int kUsageError = 2;

const char* const kDescription =
    "Dwellmark tracks the time you spend in each window and application.\n"
    "A second start on the same data folder hands its request to the running Dwellmark.";

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version of Dwellmark."));
    const QCommandLineOption show(
        QStringLiteral("show"),
        QStringLiteral("Bring the window of the running Dwellmark forward (from the tray too); "
                       "starts Dwellmark when none runs."));
    const QCommandLineOption find(
        QStringLiteral("find"),
        QStringLiteral("Do what Ctrl+Alt+F does: bring Dwellmark forward on the Windows page "
                       "with the find box emptied and focused; TEXT is typed into it. Bind "
                       "this to a key where the desktop gives programs no global hotkey."));
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Keep the history, the rules and the settings in DIR instead of the "
                       "program folder or ~/.local/share/dwellmark."),
        QStringLiteral("DIR"));
    const QCommandLineOption report(
        QStringLiteral("report"),
        QStringLiteral("Write a report of the journal for PERIOD (today, yesterday, week, "
                       "last-week, month, last-month, YYYY-MM-DD or FROM..TO; default today) "
                       "and end. Needs no display and no running Dwellmark; writes nothing but "
                       "--output."));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("With --report: text (default), csv, json "
                                                   "or html."),
                                    QStringLiteral("FORMAT"));
    const QCommandLineOption machine(
        QStringLiteral("machine"),
        QStringLiteral("With --report: only the machine NAME of the journal, or all (default)."),
        QStringLiteral("NAME"));
    const QCommandLineOption journal(
        QStringLiteral("journal"),
        QStringLiteral("With --report: read the journal in DIR instead of the data folder's "
                       "journal/ (a synced folder, another user's copy)."),
        QStringLiteral("DIR"));
    const QCommandLineOption output(
        QStringLiteral("output"),
        QStringLiteral("With --report: write the report to FILE instead of standard output."),
        QStringLiteral("FILE"));
    const QCommandLineOption by(
        QStringLiteral("by"),
        QStringLiteral("With --report: category adds the time per category of the journal "
                       "folder's categories.txt (the CSV then has one row per day, machine "
                       "and category)."),
        QStringLiteral("GROUPING"));
    parser.addOptions(
        {help, version, show, find, dataDir, report, format, machine, journal, output, by});
    // Qt's own options, which QApplication takes out later: a session manager restarts the
    // program with -session, users pass -style or -platform. Accepted here, not listed.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption qtPlatform(QStringLiteral("platform"), QString(),
                                        QStringLiteral("value"));
    const QCommandLineOption qtDisplay(QStringLiteral("display"), QString(),
                                       QStringLiteral("value"));
    for (const QCommandLineOption& qtOption : {qtPlatform, qtDisplay}) {
        QCommandLineOption hidden = qtOption;
        hidden.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(hidden);
    }
    for (const char* withValue :
         {"platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
          "qwindowtitle", "session", "style", "stylesheet", "geometry", "title", "icon", "name",
          "qmljsdebugger"}) {
        QCommandLineOption qtOption(QString::fromLatin1(withValue), QString(),
                                    QStringLiteral("value"));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    for (const char* flag : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption qtOption(QString::fromLatin1(flag));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    parser.addPositionalArgument(
        QStringLiteral("TEXT"),
        QStringLiteral("With --find: the text for the find box. With --report: the PERIOD."),
        QStringLiteral("[TEXT]"));

    CommandLine command;
    const auto mistake = [&command](const QString& text) {
        command.exitCode = kUsageError;
        command.error = QStringLiteral("dwellmark: %1 Try dwellmark --help.").arg(text);
        return command;
    };
    if (!parser.parse(arguments)) return mistake(parser.errorText());
    if (parser.isSet(help)) {
        command.exitCode = 0;
        // The usage line names the command as users type it, not the path it was run by (nor
        // a placeholder, before there is an application object).
        const QString text = parser.helpText();
        command.output = QStringLiteral("Usage: dwellmark [options] [TEXT]") +
                         text.mid(text.indexOf(QLatin1Char('\n')));
        return command;
    }
    if (parser.isSet(version)) {
        command.exitCode = 0;
        command.output = QStringLiteral("Dwellmark " DWELLMARK_VERSION "\n");
        return command;
    }
    command.qtPlatform = parser.value(qtPlatform);
    command.qtDisplay = parser.value(qtDisplay);
    command.show = parser.isSet(show);
    command.find = parser.isSet(find);
    command.report = parser.isSet(report);
    const QStringList words = parser.positionalArguments();
    if (command.report) {
        if (command.show || command.find)
            return mistake(QStringLiteral("--report goes with neither --show nor --find."));
        if (words.size() > 1)
            return mistake(QStringLiteral("Unexpected argument '%1'.").arg(words.at(1)));
        command.reportPeriod = words.isEmpty() ? QStringLiteral("today") : words.first();
        command.reportFormat = parser.isSet(format) ? parser.value(format) : QStringLiteral("text");
        static const QStringList kFormats = {QStringLiteral("text"), QStringLiteral("csv"),
                                             QStringLiteral("json"), QStringLiteral("html")};
        if (!kFormats.contains(command.reportFormat)) {
            return mistake(
                QStringLiteral("Unknown report format '%1': use text, csv, json or html.")
                    .arg(command.reportFormat));
        }
        command.reportMachine = parser.value(machine);
        if (parser.isSet(machine) && command.reportMachine.isEmpty())
            return mistake(QStringLiteral("--machine needs a name, or all."));
        if (command.reportMachine == QLatin1String("all")) command.reportMachine.clear();
        command.journalFolder = parser.value(journal);
        if (parser.isSet(journal) && command.journalFolder.isEmpty())
            return mistake(QStringLiteral("--journal needs a folder."));
        command.outputFile = parser.value(output);
        if (parser.isSet(output) && command.outputFile.isEmpty())
            return mistake(QStringLiteral("--output needs a file."));
        if (parser.isSet(by)) {
            if (parser.value(by) != QLatin1String("category")) {
                return mistake(
                    QStringLiteral("Unknown grouping '%1': use category.").arg(parser.value(by)));
            }
            command.reportByCategory = true;
        }
    } else {
        for (const QCommandLineOption* reportOnly : {&format, &machine, &journal, &output, &by}) {
            if (parser.isSet(*reportOnly)) {
                return mistake(QStringLiteral("--%1 goes with --report.")
                                   .arg(reportOnly->names().constFirst()));
            }
        }
    }
    if (!words.isEmpty() && !command.find && !command.report) {
        return mistake(QStringLiteral("Unexpected argument '%1'.").arg(words.first()));
    }
    if (command.find) command.findText = words.join(QLatin1Char(' '));
    if (parser.isSet(dataDir)) {
        command.dataFolder = parser.value(dataDir);
        if (command.dataFolder.isEmpty())
            return mistake(QStringLiteral("--data-dir needs a folder."));
    }
    return command;
}

CommandLine parseCommandLine(int argc, char* argv[])
{
    return parseCommandLine(dwellmark::platform::programArguments(argc, argv));
}

std::optional<int> answerWithoutStarting(const CommandLine& command)
{
    if (!command.exitCode) return std::nullopt;
    if (!command.output.isEmpty()) std::fputs(command.output.toLocal8Bit().constData(), stdout);
    if (!command.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", command.error.toLocal8Bit().constData());
    }
    return command.exitCode;
}
