// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct CommandLine;

// dwellmark --report: reads the journal and writes the report, then the program ends. Needs
// no display and no running Dwellmark, takes no lock and writes nothing but the --output file.
// Returns the exit code: 0; 2 for a bad period, an unreadable journal or an unknown machine
// (one line on standard error); 1 when the output cannot be written.
int runReportCommand(const CommandLine& command, int argc, char* argv[]);

// The journal folder a report reads by default: journal/ of the data folder a start would
// choose, found without creating or writing anything.
QString defaultJournalFolder(const QString& programFolder, const QString& dataFolder);
