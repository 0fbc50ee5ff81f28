// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/journal/journal_writer.h"
#include "core/journal/local_time.h"

namespace dwellmark::core {

// Why `name` cannot be a machine's folder in the journal, or nullopt when it can: it must be
// one folder name on every system a synced journal may reach (not empty, not "." or "..", no
// slash, backslash, control character or character Windows refuses, no trailing dot or
// blank, no device name such as CON, at most 64 bytes of UTF-8).
std::optional<std::string> MachineNameProblem(std::string_view utf8Name);

// The journal of this machine: the tick adds samples in memory, the saves append them to the
// day files in the machine's folder.
class Journal {
public:
    // Samples further apart than this start a new line: the computer slept, or the clock moved.
    static constexpr std::int64_t kLongestGapSeconds = 12;

    // `ownerFile`: the data folder's name file (see DataFolderOwnerName), made at the first
    // write; the folder is written only while it belongs to that data folder. Empty: no owner
    // is asked for.
    Journal(std::filesystem::path machineFolder, const LocalTimeZone& zone,
            std::filesystem::path ownerFile = {});

    const std::filesystem::path& machineFolder() const { return machineFolder_; }

    // One sample of the window in front at `unixSeconds`; its application key is the
    // executable file name, a blank and the image path. True when the sample falls on a later
    // local day than samples still waiting to be written: the caller should write soon, so
    // that the day's file is complete just after its midnight.
    bool addSample(std::int64_t unixSeconds, std::u16string_view windowKey,
                   std::u16string_view executableFileName, std::u16string_view imagePath,
                   RuleSign sign);
    // One sample charged to nothing: away from the keyboard, tracking paused, or a private window.
    bool addSpanSample(std::int64_t unixSeconds, JournalKind kind);

    // Appends what waits to the day files. Throws FileError; what was not written waits for
    // the next call. A day file or machine folder that is a link is never written through, a
    // machine folder that belongs to another data folder never written: the lines are
    // dropped, and JournalRefused is thrown the first time only.
    void write();
    // Forgets what waits and removes this machine's folder (other machines' stay, and so
    // does a folder of another data folder's or a link). Reports nothing: what cannot be
    // removed stays.
    void purge();

    const std::vector<JournalRun>& waitingRuns() const { return runs_; }

private:
    bool continues(std::int64_t unixSeconds, JournalKind kind, RuleSign sign) const;
    bool noteDay(std::int64_t unixSeconds);

    std::filesystem::path machineFolder_;
    const LocalTimeZone& zone_;
    std::filesystem::path ownerFile_;
    std::string owner_;  // read from ownerFile_ at the first write
    std::vector<JournalRun> runs_;
    std::set<std::string> refusalsSaid_;
    bool open_ = false;  // the last run may still grow
    std::int64_t dayEnd_ = 0;
    bool haveDay_ = false;
};

}  // namespace dwellmark::core
