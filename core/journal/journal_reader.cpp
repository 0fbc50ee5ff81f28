// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/journal/journal_reader.h"

#include <algorithm>
#include <system_error>

#include "core/journal/journal.h"
#include "core/os/system.h"
#include "core/text.h"
#include "core/text_file.h"

namespace dwellmark::core {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kReadBlock = std::size_t{256} << 10;
constexpr std::int64_t kSecondsPerSample = 3;
constexpr const char* kLinkReason = "It is a link, which the journal never follows";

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
    // Opened without following a link: a sync peer may plant one at any file of the user's.
    os::File in;
    if (const std::error_code error = os::File::openForReadingNoLink(file.string(), in)) {
        if (error == std::errc::too_many_symbolic_link_levels)
            fail("Cannot read file", file, kLinkReason);
        fail("Cannot read file", file, error.message());
    }
    // A FIFO or a device (opened without waiting) would block the reader or never end.
    os::FileStatus status;
    if (const std::error_code error = in.status(status))
        fail("Cannot read file", file, error.message());
    if (status.kind != os::FileKind::Regular)
        fail("Cannot read file", file, "It is not a regular file");
    JournalLineSplitter splitter;
    // A day's file fits whole (tens of kilobytes); a bigger one passes in pieces.
    if (buffer.size() < kReadBlock) buffer.resize(kReadBlock);
    for (;;) {
        std::size_t got = 0;
        if (in.read(buffer.data(), buffer.size(), got))
            fail("Cannot read file", file, "A read failed");
        if (got == 0) break;
        splitter.feed(std::string_view(buffer.data(), got), line);
    }
    const bool torn = splitter.finish();
    if (tornLast) *tornLast = torn;
    return splitter.overlong();
}

bool JournalDayBound::admit(int secondOfDay, int utcOffsetSeconds, std::int32_t samples)
{
    if (!haveFirst_) {
        firstOffset_ = utcOffsetSeconds;
        haveFirst_ = true;
    }
    constexpr std::int64_t kDay = 86400;
    // The clock's offset since the day's first line tells how long the day is: an hour longer
    // when summer time ends, an hour shorter when it begins.
    const std::int64_t shift = std::clamp<std::int64_t>(
        std::int64_t{firstOffset_} - utcOffsetSeconds, -kLongestClockShift, kLongestClockShift);
    const std::int64_t lastStart = secondOfDay + (std::int64_t{samples} - 1) * kSecondsPerSample;
    // By its own start, a line ends with its day: 24:00, or 25:00 where the clock goes back
    // at midnight.
    if (samples < 1 || lastStart >= kDay + kLongestClockShift) return false;
    if (samples_ + samples > (kDay + shift) / kSecondsPerSample) return false;
    samples_ += samples;
    return true;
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

std::string DisplayFileName(std::string_view bytes)
{
    std::string out;
    for (std::size_t at = 0; at < bytes.size();) {
        // The longest piece that is UTF-8 as it stands; each byte of the rest as \xHH.
        std::size_t end = at;
        while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80) ++end;
        if (end == at) {
            out.push_back(bytes[at++]);
            continue;
        }
        const std::string_view piece = bytes.substr(at, end - at);
        if (toUtf8(fromUtf8(piece)) == piece) {
            out.append(piece);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            for (const char c : piece) {
                const auto u = static_cast<unsigned char>(c);
                out += "\\x";
                out.push_back(kHex[u >> 4]);
                out.push_back(kHex[u & 0xF]);
            }
        }
        at = end;
    }
    return out;
}

JournalNotice FailureNotice(const fs::path& file, const std::string& message)
{
    // "Cannot read file "<path>". <reason>": the path is said once, as the notice's file.
    const std::string named = "\"" + file.string() + "\". ";
    const std::size_t at = message.find(named);
    std::string reason = at == std::string::npos ? message : message.substr(at + named.size());
    return {DisplayFileName(file.string()), DisplayFileName(reason)};
}

std::vector<std::string> JournalMachines(const fs::path& journalFolder,
                                         std::vector<JournalNotice>* leftOut)
{
    std::error_code error;
    std::vector<std::string> machines;
    fs::directory_iterator it(journalFolder, error);
    if (error) fail("Cannot read the journal folder", journalFolder, error.message());
    for (; it != fs::directory_iterator(); it.increment(error)) {
        std::error_code kindError;
        const fs::file_status own = it->symlink_status(kindError);
        const std::string name = it->path().filename().string();
        if (fs::is_symlink(own) || (!kindError && os::IsLink(it->path().string()))) {
            // Read through the link, a machine would be counted twice, or a folder the user
            // never shared read as a machine's.
            if (leftOut) leftOut->push_back({DisplayFileName(it->path().string()), kLinkReason});
            continue;
        }
        if (!it->is_directory(kindError)) continue;
        if (toUtf8(fromUtf8(name)) != name) {
            if (leftOut) {
                leftOut->push_back({DisplayFileName(it->path().string()),
                                    "Its name is not UTF-8, so no machine can have it"});
            }
            continue;
        }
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
