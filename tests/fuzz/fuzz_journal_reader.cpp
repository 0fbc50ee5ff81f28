// SPDX-License-Identifier: GPL-3.0-or-later
// A day file of the journal as anything may have left it (a kill during a write, a sync tool,
// an editor). The first byte picks where the bytes are cut into pieces, as reads of a file
// cut them. What holds: the lines do not depend on the pieces; every line that parses is
// written back as a line that parses to the same values; the file read from disk gives the
// same lines; a report over it counts exactly the samples of those lines that its day has room
// for, in order (a line's last sample starting before 25:00, the day's total within 24 hours,
// or up to an hour more or less as the clock's offset moved since the first line).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/days/day_report.h"
#include "core/journal/journal_reader.h"
#include "fuzz_support.h"

using namespace dwellmark;

namespace {

std::vector<std::string> linesOf(std::string_view bytes, std::size_t piece, bool& torn)
{
    std::vector<std::string> lines;
    core::JournalLineSplitter splitter;
    const auto keep = [&lines](std::string_view line) { lines.emplace_back(line); };
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        splitter.feed(bytes.substr(at, piece), keep);
    torn = splitter.finish();
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 17;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    bool tornWhole = false, tornPieces = false;
    const std::vector<std::string> whole = linesOf(bytes, bytes.size() + 1, tornWhole);
    const std::vector<std::string> pieces = linesOf(bytes, piece, tornPieces);
    FUZZ_CHECK(whole == pieces);
    FUZZ_CHECK(tornWhole == tornPieces);
    FUZZ_CHECK(tornWhole == (!bytes.empty() && bytes.back() != '\n'));

    std::int64_t samples = 0, skipped = 0, taken = 0;
    std::optional<int> firstOffset;
    std::vector<core::JournalLine> parsed;
    for (const std::string& text : whole) {
        const std::optional<core::JournalLine> line = core::ParseJournalLine(text);
        FUZZ_CHECK(!line || core::SplitJournalLine(text).has_value());
        if (!line) {
            ++skipped;
            continue;
        }
        std::string again;
        core::AppendJournalLine(again, *line);
        FUZZ_CHECK(!again.empty() && again.back() == '\n');
        FUZZ_CHECK(again.find('\n') == again.size() - 1);
        const std::optional<core::JournalLine> back =
            core::ParseJournalLine(std::string_view(again).substr(0, again.size() - 1));
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(*back == *line);
        parsed.push_back(*line);
        if (!firstOffset) firstOffset = line->utcOffsetSeconds;
        const std::int64_t shift = std::clamp<std::int64_t>(
            std::int64_t{*firstOffset} - line->utcOffsetSeconds, -3600, 3600);
        const std::int64_t lastStart = line->secondOfDay + (std::int64_t{line->samples} - 1) * 3;
        if (lastStart >= 90000 || taken + line->samples > (86400 + shift) / 3) {
            ++skipped;
            continue;
        }
        taken += line->samples;
        if (line->kind == core::JournalKind::Window) samples += line->samples;
    }

    // The same bytes as a day file under a journal folder.
    const std::filesystem::path folder = std::filesystem::path(fuzz::ScratchFolder()) / "journal";
    const std::filesystem::path machine = folder / "box";
    std::filesystem::create_directories(machine);
    const std::filesystem::path file = machine / "2026-12-15.tsv";
    fuzz::WriteScratch(file.string(), bytes);
    const core::JournalDay day = core::ReadJournalDay(file);
    FUZZ_CHECK(day.lines == parsed);
    FUZZ_CHECK(day.tornLast == tornWhole);

    core::DayReportRequest request;
    request.journalFolder = folder;
    request.period = {{2026, 12, 15}, {2026, 12, 15}};
    const core::DayReport report = core::BuildDayReport(request);
    FUZZ_CHECK(report.days.size() == 1);
    FUZZ_CHECK(report.days[0].samples == samples);
    FUZZ_CHECK(report.skippedLines == skipped);
    FUZZ_CHECK(report.days[0].samples + report.days[0].awaySamples + report.days[0].pausedSamples <=
               30000);
    return 0;
}
