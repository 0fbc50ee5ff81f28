// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/journal/journal.h"

#include <array>
#include <system_error>

#include "core/journal/journal_owner.h"
#include "core/os/system.h"
#include "core/text.h"
#include "core/text_file.h"

namespace dwellmark::core {

namespace fs = std::filesystem;

std::optional<std::string> MachineNameProblem(std::string_view name)
{
    if (name.empty()) return "it is empty";
    if (name == "." || name == "..") return "it names no folder of its own";
    if (name.size() > 64) return "it is longer than 64 bytes";
    if (toUtf8(fromUtf8(name)) != name) return "it is not UTF-8";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return "it holds a control character";
        if (std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos)
            return std::string("it holds the character ") + c;
    }
    if (name.back() == '.' || name.back() == ' ') return "it ends with a dot or a blank";
    std::string stem(name.substr(0, name.find('.')));
    for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    static constexpr std::array<std::string_view, 22> kDevices = {
        "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
        "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    for (const std::string_view device : kDevices) {
        if (stem == device) return "Windows keeps it for a device";
    }
    return std::nullopt;
}

Journal::Journal(fs::path machineFolder, const LocalTimeZone& zone, fs::path ownerFile)
    : machineFolder_(std::move(machineFolder)), zone_(zone), ownerFile_(std::move(ownerFile))
{
}

bool Journal::continues(std::int64_t t, JournalKind kind, RuleSign sign) const
{
    if (!open_ || runs_.empty()) return false;
    const JournalRun& run = runs_.back();
    return run.kind == kind && run.sign == sign && t >= run.last &&
           t - run.last <= kLongestGapSeconds;
}

bool Journal::noteDay(std::int64_t t)
{
    const bool waiting = !runs_.empty();
    if (haveDay_ && t < dayEnd_ && (runs_.empty() || t >= runs_.back().last)) return false;
    const bool later = haveDay_ && t >= dayEnd_;
    dayEnd_ = NextLocalMidnight(t, zone_);
    haveDay_ = true;
    return later && waiting;
}

bool Journal::addSample(std::int64_t t, std::u16string_view windowKey,
                        std::u16string_view executableFileName, std::u16string_view imagePath,
                        RuleSign sign)
{
    const bool dayEnded = noteDay(t);
    if (continues(t, JournalKind::Window, sign)) {
        JournalRun& run = runs_.back();
        const std::u16string& app = run.applicationKey;
        const std::size_t nameLength = executableFileName.size();
        if (run.windowKey == windowKey && app.size() == nameLength + 1 + imagePath.size() &&
            std::u16string_view(app).substr(0, nameLength) == executableFileName &&
            app[nameLength] == u' ' &&
            std::u16string_view(app).substr(nameLength + 1) == imagePath) {
            ++run.samples;
            run.last = t;
            return dayEnded;
        }
    }
    JournalRun run;
    run.start = run.last = t;
    run.samples = 1;
    run.sign = sign;
    run.windowKey = windowKey;
    run.applicationKey.reserve(executableFileName.size() + 1 + imagePath.size());
    run.applicationKey.append(executableFileName).append(u" ").append(imagePath);
    runs_.push_back(std::move(run));
    open_ = true;
    return dayEnded;
}

bool Journal::addSpanSample(std::int64_t t, JournalKind kind)
{
    const bool dayEnded = noteDay(t);
    if (continues(t, kind, RuleSign::None)) {
        ++runs_.back().samples;
        runs_.back().last = t;
        return dayEnded;
    }
    JournalRun run;
    run.start = run.last = t;
    run.samples = 1;
    run.kind = kind;
    runs_.push_back(std::move(run));
    open_ = true;
    return dayEnded;
}

void Journal::write()
{
    // The run in progress is written as it stands; its next sample starts a new line.
    open_ = false;
    if (runs_.empty()) return;
    try {
        // Made only once there is something to write: a start that ends at once leaves no file.
        if (!ownerFile_.empty() && owner_.empty()) owner_ = DataFolderOwnerName(ownerFile_);
        if (!owner_.empty()) {
            try {
                ClaimJournalFolder(machineFolder_, owner_);
            } catch (const JournalRefused&) {
                // Kept, they would pile up for as long as the folder is another's.
                runs_.clear();
                throw;
            }
        }
        AppendJournalRuns(machineFolder_, runs_, zone_);
    } catch (const JournalRefused& refusal) {
        // Every save would say it again; once is enough.
        if (refusalsSaid_.insert(refusal.what()).second) throw;
    }
}

void Journal::purge()
{
    runs_.clear();
    open_ = false;
    // Another data folder's journal is not this one's to remove, nor anything behind a link.
    try {
        if (owner_.empty() && !ownerFile_.empty() && FileExists(ownerFile_.string()))
            owner_ = DataFolderOwnerName(ownerFile_);
        const std::optional<std::string> current =
            ownerFile_.empty() ? std::nullopt : JournalFolderOwner(machineFolder_);
        if (current && *current != owner_) return;
    } catch (const FileError&) {
        return;
    }
    std::error_code ignored;
    if (os::IsLink(machineFolder_.string())) return;
    fs::remove_all(machineFolder_, ignored);
}

}  // namespace dwellmark::core
