// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/journal/journal_line.h"
#include "core/journal/local_time.h"

namespace dwellmark::core {

// Cuts bytes that arrive in pieces into lines. A line longer than kLongestLine is dropped
// whole (counted in overlong()); a last piece without its LF is a torn line, dropped too.
class JournalLineSplitter {
public:
    static constexpr std::size_t kLongestLine = std::size_t{16} << 20;

    // Calls `line` with each complete line of `bytes` (without its LF).
    void feed(std::string_view bytes, const std::function<void(std::string_view)>& line);
    // True when a torn line was left at the end.
    bool finish();
    std::size_t overlong() const { return overlong_; }

private:
    std::string partial_;
    bool skipping_ = false;  // inside a line that is too long
    std::size_t overlong_ = 0;
};

// Every complete line of one day's file, streamed. Throws FileError when the file cannot be
// opened or read, or is no regular file, or is a link (never followed). Returns the number of lines
// too long to keep; `tornLast` tells whether a torn last line was dropped.
std::size_t ReadJournalDayLines(const std::filesystem::path& file,
                                const std::function<void(std::string_view)>& line,
                                bool* tornLast = nullptr);
// The same through `buffer`, which the caller keeps for its next file: readers of many day
// files then allocate once, not once a file.
std::size_t ReadJournalDayLines(const std::filesystem::path& file, std::string& buffer,
                                const std::function<void(std::string_view)>& line,
                                bool* tornLast = nullptr);

// How much of one machine's day its file may claim, line by line in the file's order: no more
// samples than the day's length allows (28,800 for 24 hours; 30,000 on the day summer time
// ends, 27,600 on the day it begins, as the clock's offset on its lines tells), whatever the
// file holds, so that a day's totals and keys stay bounded.
class JournalDayBound {
public:
    // The most the clock's offset moves within a day: summer time.
    static constexpr std::int64_t kLongestClockShift = 3600;

    // Whether a line's samples count: not when its last sample would start after its day's
    // end by its own start time, nor when the day is full without it. Counted when they do.
    bool admit(int secondOfDay, int utcOffsetSeconds, std::int32_t samples);

private:
    bool haveFirst_ = false;
    int firstOffset_ = 0;
    std::int64_t samples_ = 0;
};

// One day's file decoded; lines of another shape are counted, not kept.
struct JournalDay {
    std::vector<JournalLine> lines;
    std::size_t skipped = 0;  // of another shape or too long
    bool tornLast = false;
};
JournalDay ReadJournalDay(const std::filesystem::path& file);

// A file or folder of the journal left out, and why, for the user.
struct JournalNotice {
    std::string file;  // UTF-8 (see DisplayFileName)
    std::string reason;
};

// A file name as valid UTF-8 for the user and for JSON: bytes that are no UTF-8 become \xHH.
std::string DisplayFileName(std::string_view bytes);

// The notice for `file` that failed with `message` (a FileError's, which names the file).
JournalNotice FailureNotice(const std::filesystem::path& file, const std::string& message);

// The machines of a journal folder: its subfolders that are machine names, sorted. A
// subfolder that is a link (on Windows a symbolic link or junction) or whose name is not
// UTF-8 is left out and added to `leftOut`. Throws FileError when the folder cannot be listed.
std::vector<std::string> JournalMachines(const std::filesystem::path& journalFolder,
                                         std::vector<JournalNotice>* leftOut = nullptr);

// The day files of a machine's folder from `from` to `to`, by date. Other names are left out
// (a sync tool's temporary files among them). Throws FileError when the folder cannot be
// listed.
std::vector<std::pair<CivilDate, std::filesystem::path>> JournalDayFiles(
    const std::filesystem::path& machineFolder, CivilDate from, CivilDate to);

}  // namespace dwellmark::core
