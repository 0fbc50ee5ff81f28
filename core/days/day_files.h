// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/days/day_report.h"

namespace dwellmark::core {

// One machine's file of one day, to be added up.
struct DayFile {
    std::int32_t day = 0;       // index into DayReport::days
    std::uint32_t machine = 0;  // index into DayReport::machines
    std::filesystem::path path;
    bool timeline = false;  // its stretches go on the timeline
};

// Reads `files`, ordered by day and then machine, on up to `readers` threads (0: as many as
// pay on this computer), and adds them to `report`: its rows (by day and machine, within
// them most samples first, then by application and window), its keys, the totals of its
// days, the stretches of the files that ask for them (by day, machine and time) and the lines
// skipped. `report.days` must reach every day the files name; its rows, keys and timeline
// must be empty. The keys come sorted, so their numbers compare as their texts do; the
// result is the same whatever the number of readers. A file that cannot be read (no regular
// file, a link, unreadable) adds nothing and goes to `report.skippedFiles`, in order. Each
// file's lines count only as far as its day allows (see JournalDayBound), and only up to a
// bounded amount of new keys; the others are skipped (a file past that bound may count a
// little differently with another number of readers).
void ReadDayFiles(const std::vector<DayFile>& files, unsigned readers, DayReport& report);

}  // namespace dwellmark::core
