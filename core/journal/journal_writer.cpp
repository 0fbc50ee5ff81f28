// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/journal/journal_writer.h"

#include <algorithm>
#include <map>
#include <optional>
#include <system_error>

#include "core/os/system.h"
#include "core/text_file.h"

namespace dwellmark::core {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kSecondsPerSample = 3;
constexpr const char* kLinkRefusal =
    "The journal follows no link and writes nothing through one: \"";

[[noreturn]] void fail(const fs::path& path, const std::string& reason)
{
    throw FileError("Cannot write file \"" + path.string() + "\". " + reason);
}

// The size the file has once a torn last line is cut off: just after its last LF.
std::uint64_t wholeLinesSize(os::File& file, const fs::path& path, std::uint64_t size)
{
    constexpr std::uint64_t kBlock = 64 * 1024;
    std::string block;
    std::uint64_t end = size;
    while (end > 0) {
        const std::uint64_t begin = end > kBlock ? end - kBlock : 0;
        block.resize(static_cast<std::size_t>(end - begin));
        std::size_t got = 0;
        if (const std::error_code error = file.readAt(begin, block.data(), block.size(), got))
            fail(path, error.message());
        if (got != block.size()) fail(path, "It cannot be read");
        const std::size_t lf = block.rfind('\n');
        if (lf != std::string::npos) return begin + lf + 1;
        end = begin;
    }
    return 0;
}

void appendDay(const fs::path& path, const std::string& bytes)
{
    // Never through a link: one planted by a sync peer would have the journal cut and append
    // to any file of the user's. Never a FIFO or a device either: that could block or worse.
    std::error_code kindError;
    const fs::file_status own = fs::symlink_status(path, kindError);
    if (fs::is_symlink(own))
        throw JournalLinkRefused(std::string(kLinkRefusal) + path.string() + "\".");
    // Not even opened when it is something else: opening a device can have effects of its own.
    if (fs::exists(own) && !fs::is_regular_file(own)) fail(path, "It is not a regular file");
    os::File file;
    if (const std::error_code error = os::File::openForAppending(path.string(), file)) {
        if (error == std::errc::too_many_symbolic_link_levels || os::IsLink(path.string()))
            throw JournalLinkRefused(std::string(kLinkRefusal) + path.string() + "\".");
        fail(path, error.message());
    }
    os::FileStatus status;
    if (const std::error_code error = file.status(status)) fail(path, error.message());
    if (status.kind != os::FileKind::Regular) fail(path, "It is not a regular file");
    std::uint64_t size = status.size;
    const std::uint64_t whole = size == 0 ? 0 : wholeLinesSize(file, path, size);
    if (whole != size) {
        if (const std::error_code error = file.truncate(whole)) fail(path, error.message());
        size = whole;
    }
    std::error_code error = file.seekToEnd();
    if (!error) error = file.writeAll(bytes);
    // On the disk before the history that counts the same samples is replaced: a power cut
    // then loses from the journal no more than from the history.
    if (!error) error = file.flushToDisk();
    if (!error) error = file.close();
    if (!error) return;
    // What got through would be counted twice by the next try.
    if (file.isOpen()) (void)file.truncate(size);
    fail(path, error.message());
}

}  // namespace

std::vector<DayLine> SplitRunAtMidnight(const JournalRun& run, const LocalTimeZone& zone)
{
    std::vector<DayLine> lines;
    std::int64_t start = run.start;
    std::int32_t left = run.samples;
    while (left > 0) {
        const LocalDateTime local = zone.toLocal(start);
        const std::int64_t midnight = NextLocalMidnight(start, zone);
        const std::int64_t fit = (midnight - start + kSecondsPerSample - 1) / kSecondsPerSample;
        const std::int32_t here = static_cast<std::int32_t>(std::min<std::int64_t>(left, fit));
        DayLine part;
        part.date = local.date;
        part.line.secondOfDay = local.secondOfDay();
        part.line.utcOffsetSeconds = local.utcOffsetSeconds;
        part.line.samples = here;
        part.line.kind = run.kind;
        part.line.sign = run.sign;
        part.line.windowKey = run.windowKey;
        part.line.applicationKey = run.applicationKey;
        lines.push_back(std::move(part));
        left -= here;
        start += std::int64_t{here} * kSecondsPerSample;
    }
    return lines;
}

fs::path JournalDayFile(const fs::path& machineFolder, CivilDate date)
{
    return machineFolder / (DateText(date) + ".tsv");
}

void AppendJournalRuns(const fs::path& machineFolder, std::vector<JournalRun>& runs,
                       const LocalTimeZone& zone)
{
    if (runs.empty()) return;
    // Day by day, in order; a run that spans two days has a line in each.
    std::map<CivilDate, std::string> days;
    std::vector<std::vector<DayLine>> parts;
    parts.reserve(runs.size());
    for (const JournalRun& run : runs) {
        parts.push_back(SplitRunAtMidnight(run, zone));
        for (const DayLine& part : parts.back()) AppendJournalLine(days[part.date], part.line);
    }
    std::error_code error;
    if (os::IsLink(machineFolder.string())) {
        // Kept, they would pile up for as long as the link stays.
        runs.clear();
        throw JournalLinkRefused(std::string(kLinkRefusal) + machineFolder.string() + "\".");
    }
    fs::create_directories(machineFolder, error);
    if (error) fail(machineFolder, error.message());
    std::optional<JournalLinkRefused> refused;
    for (const auto& [date, bytes] : days) {
        try {
            appendDay(JournalDayFile(machineFolder, date), bytes);
        } catch (const JournalLinkRefused& refusal) {
            // That day's lines can never be written there; the other days go on.
            if (!refused) refused = refusal;
        } catch (...) {
            // What reached the earlier days is done; the rest is tried again next time.
            std::vector<JournalRun> rest;
            for (std::size_t i = 0; i < runs.size(); ++i) {
                std::int32_t written = 0;
                for (const DayLine& part : parts[i]) {
                    if (part.date < date) written += part.line.samples;
                }
                // (A refused day before it counts as done: its lines are not kept either.)
                if (written == runs[i].samples) continue;
                JournalRun run = std::move(runs[i]);
                run.start += std::int64_t{written} * kSecondsPerSample;
                run.samples -= written;
                rest.push_back(std::move(run));
            }
            runs = std::move(rest);
            throw;
        }
    }
    runs.clear();
    if (refused) throw *refused;
}

}  // namespace dwellmark::core
