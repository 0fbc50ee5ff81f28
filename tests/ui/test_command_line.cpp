// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: the requests for the running program, the data folder, help, version and
// mistakes.
#include <QTest>

#include "startup/CommandLine.h"

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void requestsAndDataFolder_data();
    void requestsAndDataFolder();
    void mistakesEndWithOneLineAndCode2_data();
    void mistakesEndWithOneLineAndCode2();
    void helpAndVersionAnswerWithoutStarting();
    void reportOptions_data();
    void reportOptions();
    void reportByCategory();
};

void CommandLineTest::requestsAndDataFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("find");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<QString>("dataFolder");
    const auto args = [](std::initializer_list<const char*> words) {
        QStringList list{QStringLiteral("/usr/bin/dwellmark")};
        for (const char* word : words) list << QString::fromUtf8(word);
        return list;
    };
    QTest::newRow("nothing") << args({}) << false << false << QString() << QString();
    QTest::newRow("show") << args({"--show"}) << true << false << QString() << QString();
    QTest::newRow("find") << args({"--find"}) << false << true << QString() << QString();
    QTest::newRow("find text") << args({"--find", "Report"}) << false << true
                               << QStringLiteral("Report") << QString();
    QTest::newRow("text before find")
        << args({"Report", "--find"}) << false << true << QStringLiteral("Report") << QString();
    QTest::newRow("find words") << args({"--find", "Report", "2024"}) << false << true
                                << QStringLiteral("Report 2024") << QString();
    QTest::newRow("find dash text") << args({"--find", "--", "-draft"}) << false << true
                                    << QStringLiteral("-draft") << QString();
    QTest::newRow("find unicode") << args({"--find", "Übersicht – Mail"}) << false << true
                                  << QStringLiteral("Übersicht – Mail") << QString();
    QTest::newRow("data dir") << args({"--data-dir", "/tmp/my data"}) << false << false << QString()
                              << QStringLiteral("/tmp/my data");
    QTest::newRow("Qt's session restart")
        << args({"-session", "10d2b3c4e5f6", "--show"}) << true << false << QString() << QString();
    QTest::newRow("Qt's style and platform")
        << args({"-style=fusion", "-platform", "xcb", "-reverse", "--find", "x"}) << false << true
        << QStringLiteral("x") << QString();
    QTest::newRow("data dir equals") << args({"--data-dir=rel", "--show"}) << true << false
                                     << QString() << QStringLiteral("rel");
}

void CommandLineTest::requestsAndDataFolder()
{
    QFETCH(QStringList, arguments);
    const CommandLine command = parseCommandLine(arguments);
    QVERIFY2(!command.exitCode, qPrintable(command.error));
    QTEST(command.show, "show");
    QTEST(command.find, "find");
    QTEST(command.findText, "findText");
    QTEST(command.dataFolder, "dataFolder");
}

void CommandLineTest::mistakesEndWithOneLineAndCode2_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("dwellmark"), QStringLiteral("--fnid")}
        << QStringLiteral("fnid");
    QTest::newRow("unknown short option")
        << QStringList{QStringLiteral("dwellmark"), QStringLiteral("-x")} << QStringLiteral("x");
    QTest::newRow("stray word") << QStringList{QStringLiteral("dwellmark"),
                                               QStringLiteral("Report")}
                                << QStringLiteral("Report");
    QTest::newRow("data dir without folder")
        << QStringList{QStringLiteral("dwellmark"), QStringLiteral("--data-dir")}
        << QStringLiteral("data-dir");
    QTest::newRow("data dir empty")
        << QStringList{QStringLiteral("dwellmark"), QStringLiteral("--data-dir=")}
        << QStringLiteral("data-dir");
    const auto report = [](std::initializer_list<const char*> words) {
        QStringList list{QStringLiteral("dwellmark"), QStringLiteral("--report")};
        for (const char* word : words) list << QString::fromUtf8(word);
        return list;
    };
    QTest::newRow("report format") << report({"--format", "pdf"}) << QStringLiteral("pdf");
    QTest::newRow("report two periods") << report({"today", "week"}) << QStringLiteral("week");
    QTest::newRow("report empty machine") << report({"--machine="}) << QStringLiteral("machine");
    QTest::newRow("report empty journal") << report({"--journal="}) << QStringLiteral("journal");
    QTest::newRow("report empty output") << report({"--output="}) << QStringLiteral("output");
    QTest::newRow("report with find") << report({"--find"}) << QStringLiteral("--find");
    QTest::newRow("report by month") << report({"--by", "month"}) << QStringLiteral("'month'");
    QTest::newRow("by without report")
        << QStringList{QStringLiteral("dwellmark"), QStringLiteral("--by=category")}
        << QStringLiteral("--report");
    QTest::newRow("format without report")
        << QStringList{QStringLiteral("dwellmark"), QStringLiteral("--format"),
                       QStringLiteral("csv")}
        << QStringLiteral("--report");
    QTest::newRow("journal without report")
        << QStringList{QStringLiteral("dwellmark"), QStringLiteral("--journal"),
                       QStringLiteral("/j")}
        << QStringLiteral("--journal");
}

void CommandLineTest::mistakesEndWithOneLineAndCode2()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    const CommandLine command = parseCommandLine(arguments);
    QCOMPARE(command.exitCode, std::optional<int>(2));
    QVERIFY(command.output.isEmpty());
    QVERIFY2(command.error.startsWith(QLatin1String("dwellmark: ")), qPrintable(command.error));
    QVERIFY2(command.error.contains(named), qPrintable(command.error));
    QVERIFY2(!command.error.contains(QLatin1Char('\n')), qPrintable(command.error));
}

void CommandLineTest::helpAndVersionAnswerWithoutStarting()
{
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const CommandLine help = parseCommandLine({QStringLiteral("dwellmark"), option});
        QCOMPARE(help.exitCode, std::optional<int>(0));
        QVERIFY2(help.output.startsWith(QLatin1String("Usage: dwellmark [options] [TEXT]\n")),
                 qPrintable(help.output));
        for (const char* documented :
             {"--show", "--find", "--data-dir <DIR>", "--version", "[TEXT]", "Ctrl+Alt+F"}) {
            QVERIFY2(help.output.contains(QLatin1String(documented)), documented);
        }
        // Qt's own options are accepted but not offered.
        QVERIFY2(!help.output.contains(QLatin1String("session")), qPrintable(help.output));
    }
    const CommandLine version =
        parseCommandLine({QStringLiteral("dwellmark"), QStringLiteral("--version")});
    QCOMPARE(version.exitCode, std::optional<int>(0));
    QCOMPARE(version.output, QStringLiteral("Dwellmark " DWELLMARK_VERSION "\n"));
}

void CommandLineTest::reportOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QString>("output");
    const auto args = [](std::initializer_list<const char*> words) {
        QStringList list{QStringLiteral("dwellmark")};
        for (const char* word : words) list << QString::fromUtf8(word);
        return list;
    };
    const QString today = QStringLiteral("today"), text = QStringLiteral("text");
    QTest::newRow("defaults") << args({"--report"}) << today << text << QString() << QString()
                              << QString();
    QTest::newRow("everything") << args({"--report", "2026-12-01..2026-12-15", "--format", "html",
                                         "--machine", "laptop", "--journal", "/sync/journal",
                                         "--output", "/tmp/r.html"})
                                << QStringLiteral("2026-12-01..2026-12-15")
                                << QStringLiteral("html") << QStringLiteral("laptop")
                                << QStringLiteral("/sync/journal") << QStringLiteral("/tmp/r.html");
    QTest::newRow("period after options")
        << args({"--format=csv", "--report", "--machine=all", "last-week"})
        << QStringLiteral("last-week") << QStringLiteral("csv") << QString() << QString()
        << QString();
    // The period is checked when the report runs: it needs the day and the locale.
    QTest::newRow("any period word") << args({"--report", "someday"}) << QStringLiteral("someday")
                                     << text << QString() << QString() << QString();
}

void CommandLineTest::reportOptions()
{
    QFETCH(QStringList, arguments);
    const CommandLine command = parseCommandLine(arguments);
    QVERIFY2(!command.exitCode, qPrintable(command.error));
    QVERIFY(command.report);
    QVERIFY(!command.find && !command.show);
    QTEST(command.reportPeriod, "period");
    QTEST(command.reportFormat, "format");
    QTEST(command.reportMachine, "machine");
    QTEST(command.journalFolder, "journal");
    QTEST(command.outputFile, "output");
}

void CommandLineTest::reportByCategory()
{
    const CommandLine plain =
        parseCommandLine({QStringLiteral("dwellmark"), QStringLiteral("--report")});
    QVERIFY(!plain.reportByCategory);
    const CommandLine byCategory = parseCommandLine(
        {QStringLiteral("dwellmark"), QStringLiteral("--report"), QStringLiteral("week"),
         QStringLiteral("--by"), QStringLiteral("category"), QStringLiteral("--format=csv")});
    QVERIFY2(!byCategory.exitCode, qPrintable(byCategory.error));
    QVERIFY(byCategory.reportByCategory);
    QCOMPARE(byCategory.reportPeriod, QStringLiteral("week"));
    QCOMPARE(byCategory.reportFormat, QStringLiteral("csv"));
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
