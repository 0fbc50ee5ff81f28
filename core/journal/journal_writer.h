// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/journal/journal_line.h"
#include "core/journal/local_time.h"
#include "core/text_file.h"

namespace dwellmark::core {

// Samples of one kind and one window, one every 3 seconds from `start` on.
struct JournalRun {
    std::int64_t start = 0;  // unix seconds of the first sample
    std::int64_t last = 0;   // unix seconds of the last sample
    std::int32_t samples = 0;
    JournalKind kind = JournalKind::Window;
    RuleSign sign = RuleSign::None;
    std::u16string windowKey;
    std::u16string applicationKey;
};

// A run's part within one local day, as its line holds it.
struct DayLine {
    CivilDate date;
    JournalLine line;
};

// The run's lines, one per local day it touches: a run that crosses midnight is split there,
// the samples before it staying with the day they were taken on.
std::vector<DayLine> SplitRunAtMidnight(const JournalRun& run, const LocalTimeZone& zone);

// The file of one day in a machine's folder: "YYYY-MM-DD.tsv".
std::filesystem::path JournalDayFile(const std::filesystem::path& machineFolder, CivilDate date);

// The journal may never write there, whatever the next try; what() says why for the user.
class JournalRefused : public FileError {
public:
    using FileError::FileError;
};

// A day file or the machine's folder is a link (on Windows a symbolic link or a junction),
// which the journal never writes through; what() names it.
class JournalLinkRefused : public JournalRefused {
public:
    using JournalRefused::JournalRefused;
};

// Appends runs to the files of their days in `machineFolder` (created when missing). Each
// day's lines go in one write at the end of its file, on the disk before this returns; a file
// that ends in a torn line (a kill during an earlier write) has that piece cut first, which no
// reader counted. Runs whose lines were written leave `runs`; on a failure the file is cut
// back to where it ended, the runs not yet written stay in `runs`, and FileError names the
// file and the reason. A day file that is a link is never opened: that day's lines are
// dropped, the other days written, and JournalLinkRefused thrown at the end; a machine folder
// that is a link drops every run.
void AppendJournalRuns(const std::filesystem::path& machineFolder, std::vector<JournalRun>& runs,
                       const LocalTimeZone& zone);

}  // namespace dwellmark::core
