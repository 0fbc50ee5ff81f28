// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/journal/journal_writer.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <system_error>

#include "core/text_file.h"

namespace dwellmark::core {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kSecondsPerSample = 3;

[[noreturn]] void fail(const fs::path& path, const std::string& reason)
{
    throw FileError("Cannot write file \"" + path.string() + "\". " + reason);
}

// The size the file has once a torn last line is cut off: just after its last LF.
std::uintmax_t wholeLinesSize(const fs::path& path, std::uintmax_t size)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "It cannot be opened for reading");
    constexpr std::uintmax_t kBlock = 64 * 1024;
    std::string block;
    std::uintmax_t end = size;
    while (end > 0) {
        const std::uintmax_t begin = end > kBlock ? end - kBlock : 0;
        block.resize(static_cast<std::size_t>(end - begin));
        in.seekg(static_cast<std::streamoff>(begin));
        if (!in.read(block.data(), static_cast<std::streamsize>(block.size())))
            fail(path, "It cannot be read");
        const std::size_t lf = block.rfind('\n');
        if (lf != std::string::npos) return begin + lf + 1;
        end = begin;
    }
    return 0;
}

void appendDay(const fs::path& path, const std::string& bytes)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    std::uintmax_t size = 0;
    if (fs::exists(status)) {
        // Never opened for writing when it is a FIFO or a device: that could block or worse.
        if (!fs::is_regular_file(status)) fail(path, "It is not a regular file");
        size = fs::file_size(path, error);
        if (error) fail(path, error.message());
        const std::uintmax_t whole = size == 0 ? 0 : wholeLinesSize(path, size);
        if (whole != size) {
            fs::resize_file(path, whole, error);
            if (error) fail(path, error.message());
            size = whole;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) fail(path, std::generic_category().message(errno));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (out) return;
    const std::string reason = std::generic_category().message(errno);
    out.close();
    // What got through would be counted twice by the next try.
    fs::resize_file(path, size, error);
    fail(path, reason);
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
    fs::create_directories(machineFolder, error);
    if (error) fail(machineFolder, error.message());
    for (const auto& [date, bytes] : days) {
        try {
            appendDay(JournalDayFile(machineFolder, date), bytes);
        } catch (...) {
            // What reached the earlier days is done; the rest is tried again next time.
            std::vector<JournalRun> rest;
            for (std::size_t i = 0; i < runs.size(); ++i) {
                std::int32_t written = 0;
                for (const DayLine& part : parts[i]) {
                    if (part.date < date) written += part.line.samples;
                }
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
}

}  // namespace dwellmark::core
