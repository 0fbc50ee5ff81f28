// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks for. --show and --find go to the Dwellmark already running on
// the same data folder, or to the one this start becomes.
struct CommandLine {
    bool show = false;
    bool find = false;
    QString findText;
    // --data-dir as given; empty when the program chooses.
    QString dataFolder;
    // --report [PERIOD]: a report of the journal on standard output (or --output), made
    // without a display, a running Dwellmark or the data folder's lock.
    bool report = false;
    QString reportPeriod;   // "today" unless given
    QString reportFormat;   // "text" unless given; checked here
    QString reportMachine;  // empty or "all": every machine
    QString journalFolder;  // --journal, empty: the data folder's journal/
    QString outputFile;     // --output, empty: standard output
    // --by category: the time per category beside the applications and windows.
    bool reportByCategory = false;
    // Qt's -platform and -display as given, which decide whether a display is needed.
    QString qtPlatform;
    QString qtDisplay;

    // Set when the command is answered without starting the program: --help and --version
    // (0, the text for standard output) and mistakes (2, a one-line error for standard error).
    std::optional<int> exitCode;
    QString output;
    QString error;
};

// Reads the arguments, the program's name first, without needing an application object, so
// that --help and --version work where no display is.
CommandLine parseCommandLine(const QStringList& arguments);
CommandLine parseCommandLine(int argc, char* argv[]);

// Prints the output or error of a command answered without starting; its exit code, or none
// when the program is to start.
std::optional<int> answerWithoutStarting(const CommandLine& command);
