// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/journal/journal_reader.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "core/journal/journal.h"
#include "core/text_file.h"

namespace dwellmark::core {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kReadBlock = std::size_t{256} << 10;

[[noreturn]] void fail(const char* what, const fs::path& path, const std::string& reason)
{
    throw FileError(std::string(what) + " \"" + path.string() + "\". " + reason);
}

}  // namespace

void JournalLineSplitter::feed(std::string_view bytes,
                               const std::function<void(std::string_view)>& line)
{
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, lf);
        if (!skipping_ && partial_.size() + piece.size() > kLongestLine) {
            skipping_ = true;
            partial_.clear();
            partial_.shrink_to_fit();
        }
        if (lf == std::string_view::npos) {
            if (!skipping_) partial_.append(piece);
            return;
        }
        if (skipping_) {
            ++overlong_;
            skipping_ = false;
        } else if (partial_.empty()) {
            line(piece);
        } else {
            partial_.append(piece);
            line(partial_);
            partial_.clear();
        }
        bytes.remove_prefix(lf + 1);
    }
}

bool JournalLineSplitter::finish()
{
    const bool torn = skipping_ || !partial_.empty();
    partial_.clear();
    skipping_ = false;
    return torn;
}

std::size_t ReadJournalDayLines(const fs::path& file,
                                const std::function<void(std::string_view)>& line, bool* tornLast)
{
    std::string buffer;
    return ReadJournalDayLines(file, buffer, line, tornLast);
}

std::size_t ReadJournalDayLines(const fs::path& file, std::string& buffer,
                                const std::function<void(std::string_view)>& line, bool* tornLast)
{
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error) fail("Cannot read file", file, error.message());
    // A FIFO would block the reader, a device would never end.
    if (!fs::is_regular_file(status)) fail("Cannot read file", file, "It is not a regular file");
    std::ifstream in(file, std::ios::binary);
    if (!in) fail("Cannot read file", file, std::generic_category().message(errno));
    JournalLineSplitter splitter;
    // A day's file fits whole (tens of kilobytes); a bigger one passes in pieces.
    if (buffer.size() < kReadBlock) buffer.resize(kReadBlock);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        splitter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)), line);
    }
    if (in.bad()) fail("Cannot read file", file, "A read failed");
    const bool torn = splitter.finish();
    if (tornLast) *tornLast = torn;
    return splitter.overlong();
}

JournalDay ReadJournalDay(const fs::path& file)
{
    JournalDay day;
    const std::size_t overlong = ReadJournalDayLines(
        file,
        [&day](std::string_view text) {
            if (std::optional<JournalLine> line = ParseJournalLine(text))
                day.lines.push_back(std::move(*line));
            else
                ++day.skipped;
        },
        &day.tornLast);
    day.skipped += overlong;
    return day;
}

std::vector<std::string> JournalMachines(const fs::path& journalFolder)
{
    std::error_code error;
    std::vector<std::string> machines;
    fs::directory_iterator it(journalFolder, error);
    if (error) fail("Cannot read the journal folder", journalFolder, error.message());
    for (; it != fs::directory_iterator(); it.increment(error)) {
        std::error_code kindError;
        if (!it->is_directory(kindError)) continue;
        const std::string name = it->path().filename().string();
        if (!MachineNameProblem(name)) machines.push_back(name);
    }
    if (error) fail("Cannot read the journal folder", journalFolder, error.message());
    std::sort(machines.begin(), machines.end());
    return machines;
}

std::vector<std::pair<CivilDate, fs::path>> JournalDayFiles(const fs::path& machineFolder,
                                                            CivilDate from, CivilDate to)
{
    std::error_code error;
    std::vector<std::pair<CivilDate, fs::path>> days;
    fs::directory_iterator it(machineFolder, error);
    if (error) fail("Cannot read the journal folder", machineFolder, error.message());
    for (; it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() != 14 || name.compare(10, 4, ".tsv") != 0) continue;
        const std::optional<CivilDate> date = ParseDateText(std::string_view(name).substr(0, 10));
        if (!date || *date < from || *date > to) continue;
        days.emplace_back(*date, it->path());
    }
    if (error) fail("Cannot read the journal folder", machineFolder, error.message());
    std::sort(days.begin(), days.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return days;
}

}  // namespace dwellmark::core
