// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/days/day_files.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "core/journal/journal_reader.h"
#include "core/text_file.h"

namespace dwellmark::core {

namespace {

constexpr std::uint32_t kInvalid = std::numeric_limits<std::uint32_t>::max();
// Fewer files than this a thread are read faster than a thread starts.
constexpr std::size_t kFilesPerReader = 16;

// Texts met on every line, each with a number: the texts live in one block of bytes behind a
// small open table (a part of each hash and an entry number), which stays in the processor's
// cache where a table of strings would not.
class TextTable {
public:
    TextTable() : slots_(std::size_t{1} << 10) {}

    static std::size_t hashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

    const std::uint64_t* find(std::string_view text, std::size_t hash) const
    {
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot slot = slots_[at];
            if (slot.entry == 0) return nullptr;
            if (slot.tag != tag) continue;
            const Entry& entry = entries_[slot.entry - 1];
            if (entry.length == text.size() &&
                std::string_view(bytes_).substr(entry.offset, entry.length) == text) {
                return &entry.value;
            }
        }
    }

    // Bytes of the texts held.
    std::size_t bytes() const { return bytes_.size(); }

    // `text` must not be there yet.
    void add(std::string_view text, std::size_t hash, std::uint64_t value)
    {
        entries_.push_back({bytes_.size(), text.size(), hash, value});
        bytes_.append(text);
        if (entries_.size() * 2 > slots_.size()) {
            slots_.assign(slots_.size() * 2, Slot{});
            for (std::size_t i = 0; i < entries_.size(); ++i) place(i);
        } else {
            place(entries_.size() - 1);
        }
    }

private:
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t entry = 0;  // 1 + index into entries_; 0: empty
    };
    struct Entry {
        std::size_t offset = 0;
        std::size_t length = 0;
        std::size_t hash = 0;
        std::uint64_t value = 0;
    };

    void place(std::size_t i)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = entries_[i].hash & mask;
        while (slots_[at].entry != 0) at = (at + 1) & mask;
        slots_[at] = {static_cast<std::uint32_t>(entries_[i].hash >> 32),
                      static_cast<std::uint32_t>(i + 1)};
    }

    std::vector<Slot> slots_;
    std::vector<Entry> entries_;
    std::string bytes_;
};

// The keys one reader met, each decoded once; two escaped forms of one key (bytes that are
// no UTF-8, a hand-made escape) share its number.
class KeyTable {
public:
    // The key's number, kInvalid for an escape the journal does not know.
    std::uint32_t intern(std::string_view escaped)
    {
        const std::size_t hash = TextTable::hashOf(escaped);
        if (const std::uint64_t* known = escaped_.find(escaped, hash))
            return static_cast<std::uint32_t>(*known);
        std::uint32_t id = kInvalid;
        if (std::optional<std::string> text = UnescapeJournalFieldUtf8(escaped)) {
            const auto [at, added] =
                decoded_.try_emplace(*text, static_cast<std::uint32_t>(names_.size()));
            if (added) names_.push_back(std::move(*text));
            id = at->second;
        }
        escaped_.add(escaped, hash, id);
        return id;
    }

    // The decoded keys (UTF-8) by number.
    const std::vector<std::string>& names() const { return names_; }

private:
    TextTable escaped_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::uint32_t> decoded_;
};

// Samples of one application and window in one file, by the reader's numbers.
struct FileRow {
    std::uint32_t application = 0;
    std::uint32_t window = 0;
    std::int64_t samples = 0;
    std::int64_t economized = 0;
    std::int64_t wasted = 0;
};

// Where each application and window of the file being read has its row: an open table that
// forgets the last file by counting files, not by clearing.
class FileCells {
public:
    FileCells() : slots_(std::size_t{1} << 10) {}

    void nextFile()
    {
        ++file_;
        used_ = 0;
    }

    FileRow& row(std::uint32_t application, std::uint32_t window, std::vector<FileRow>& rows)
    {
        const std::uint64_t key = (std::uint64_t{application} << 32) | window;
        Slot& slot = find(key);
        if (slot.file != file_) {
            slot = {key, static_cast<std::uint32_t>(rows.size()), file_};
            rows.push_back({application, window, 0, 0, 0});
            if (++used_ * 2 > slots_.size()) {
                grow(rows);
                return rows.back();
            }
        }
        return rows[slot.row];
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t row = 0;
        std::uint32_t file = 0;  // the file this slot was filled for; others' are empty
    };

    Slot& find(std::uint64_t key)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 32) & mask;
        while (slots_[at].file == file_ && slots_[at].key != key) at = (at + 1) & mask;
        return slots_[at];
    }

    void grow(const std::vector<FileRow>& rows)
    {
        slots_.assign(slots_.size() * 2, Slot{});
        file_ = 1;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::uint64_t key = (std::uint64_t{rows[i].application} << 32) | rows[i].window;
            find(key) = {key, static_cast<std::uint32_t>(i), file_};
        }
    }

    std::vector<Slot> slots_;
    std::uint32_t file_ = 1;  // slots start at file 0: empty
    std::size_t used_ = 0;
};

constexpr std::uint64_t kInvalidPair = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kNoRoom = kInvalidPair - 1;
// The most bytes of keys one day's file may add: a day of a new long title every 3 seconds
// takes a few megabytes; a file made to hold more is cut here, so that its keys stay bounded.
constexpr std::size_t kKeyBytesPerDay = std::size_t{8} << 20;

struct Reader {
    // A line's window and application keys side by side (with the tab between them) are
    // looked up as one text: one look-up a line rather than two. Keys new to the reader are
    // taken only up to `mostBytes` held in all: kNoRoom past that.
    std::uint64_t pair(const JournalFields& f, std::size_t mostBytes)
    {
        const std::string_view both(
            f.windowKey.data(),
            static_cast<std::size_t>(f.applicationKey.data() + f.applicationKey.size() -
                                     f.windowKey.data()));
        const std::size_t hash = TextTable::hashOf(both);
        if (const std::uint64_t* known = pairs.find(both, hash)) return *known;
        if (pairs.bytes() + both.size() > mostBytes) return kNoRoom;
        const std::uint32_t application = applications.intern(f.applicationKey);
        const std::uint32_t window = windows.intern(f.windowKey);
        const std::uint64_t value = application == kInvalid || window == kInvalid
                                        ? kInvalidPair
                                        : (std::uint64_t{application} << 32) | window;
        pairs.add(both, hash, value);
        return value;
    }

    TextTable pairs;
    KeyTable applications;
    KeyTable windows;
    FileCells cells;
    std::string buffer;
};

struct FileResult {
    unsigned reader = 0;
    std::vector<FileRow> rows;
    std::vector<TimelineSpan> spans;  // applications by the reader's numbers
    std::int64_t awaySamples = 0;
    std::int64_t pausedSamples = 0;
    std::int64_t privateSamples = 0;
    std::int64_t skipped = 0;
    std::optional<JournalNotice> failure;  // the file could not be read: it adds nothing
    std::exception_ptr error;              // anything else, such as memory running out
};

void readFile(const DayFile& file, Reader& reader, FileResult& result)
{
    reader.cells.nextFile();
    JournalDayBound bound;
    const std::size_t keyBytes = reader.pairs.bytes() + kKeyBytesPerDay;
    std::size_t open = std::numeric_limits<std::size_t>::max();
    // Runs of one application and sign that follow each other are one stretch.
    const auto addSpan = [&](const JournalFields& f, std::uint32_t application) {
        if (!file.timeline) return;
        if (open < result.spans.size()) {
            TimelineSpan& last = result.spans[open];
            const std::int64_t lastEnd = last.startSecond + std::int64_t{last.samples} * 3;
            if (last.kind == f.kind && last.sign == f.sign && last.application == application &&
                f.secondOfDay - lastEnd <= 3 && f.secondOfDay >= last.startSecond) {
                const std::int64_t samples = std::max<std::int64_t>(
                    last.samples, (f.secondOfDay - last.startSecond) / 3 + std::int64_t{f.samples});
                last.samples = static_cast<std::int32_t>(
                    std::min<std::int64_t>(samples, std::numeric_limits<std::int32_t>::max()));
                return;
            }
        }
        TimelineSpan span;
        span.startSecond = f.secondOfDay;
        span.samples = f.samples;
        span.kind = f.kind;
        span.sign = f.sign;
        span.application = application;
        open = result.spans.size();
        result.spans.push_back(span);
    };
    const std::size_t overlong =
        ReadJournalDayLines(file.path, reader.buffer, [&](std::string_view text) {
            const std::optional<JournalFields> f = SplitJournalLine(text);
            if (!f) {
                ++result.skipped;
                return;
            }
            if (f->kind != JournalKind::Window) {
                if (!bound.admit(f->secondOfDay, f->utcOffsetSeconds, f->samples)) {
                    ++result.skipped;
                    return;
                }
                (f->kind == JournalKind::Away     ? result.awaySamples
                 : f->kind == JournalKind::Paused ? result.pausedSamples
                                                  : result.privateSamples) += f->samples;
                addSpan(*f, kInvalid);
                return;
            }
            // Looked up only once the day has room for it: what a full day is sent is never
            // held.
            JournalDayBound before = bound;
            if (!bound.admit(f->secondOfDay, f->utcOffsetSeconds, f->samples)) {
                ++result.skipped;
                return;
            }
            const std::uint64_t pair = reader.pair(*f, keyBytes);
            if (pair == kInvalidPair || pair == kNoRoom) {
                bound = before;
                ++result.skipped;
                return;
            }
            const auto application = static_cast<std::uint32_t>(pair >> 32);
            const auto window = static_cast<std::uint32_t>(pair & 0xFFFFFFFFu);
            FileRow& row = reader.cells.row(application, window, result.rows);
            row.samples += f->samples;
            if (CountsAsEconomized(f->sign)) row.economized += f->samples;
            if (CountsAsWasted(f->sign)) row.wasted += f->samples;
            addSpan(*f, application);
        });
    result.skipped += static_cast<std::int64_t>(overlong);
    std::stable_sort(
        result.spans.begin(), result.spans.end(),
        [](const TimelineSpan& a, const TimelineSpan& b) { return a.startSecond < b.startSecond; });
}

// The readers' keys as the report's: one list, sorted; returns each reader's numbers in it.
std::vector<std::vector<std::uint32_t>> mergeKeys(const std::vector<Reader>& readers,
                                                  KeyTable Reader::*table,
                                                  std::vector<std::string>& texts)
{
    std::unordered_map<std::string_view, std::uint32_t> ids;
    std::vector<std::string_view> names;
    std::vector<std::vector<std::uint32_t>> of(readers.size());
    for (std::size_t r = 0; r < readers.size(); ++r) {
        const std::vector<std::string>& own = (readers[r].*table).names();
        of[r].reserve(own.size());
        for (const std::string& name : own) {
            const auto [at, added] =
                ids.try_emplace(name, static_cast<std::uint32_t>(names.size()));
            if (added) names.push_back(name);
            of[r].push_back(at->second);
        }
    }
    std::vector<std::uint32_t> order(names.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&names](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
    std::vector<std::uint32_t> rank(names.size());
    texts.reserve(names.size());
    for (std::uint32_t at = 0; at < order.size(); ++at) {
        rank[order[at]] = at;
        texts.emplace_back(names[order[at]]);
    }
    for (std::vector<std::uint32_t>& list : of) {
        for (std::uint32_t& id : list) id = rank[id];
    }
    return of;
}

unsigned readerCount(std::size_t files, unsigned asked)
{
    std::size_t count = asked;
    if (count == 0) {
        count = std::max(1u, std::thread::hardware_concurrency());
        count = std::min(count, std::max<std::size_t>(1, files / kFilesPerReader));
    }
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min(count, files)));
}

}  // namespace

void ReadDayFiles(const std::vector<DayFile>& files, unsigned readers, DayReport& report)
{
    const unsigned count = readerCount(files.size(), readers);
    std::vector<Reader> state(count);
    std::vector<FileResult> results(files.size());
    // Readers take neighbouring files a few at a time (what one reader meets on a day it will
    // mostly meet again the next), so that a reader the system holds back holds back few. Each
    // starts on a few of its own, so that every reader reads, however the threads start.
    const std::size_t chunk = std::max<std::size_t>(1, files.size() / (std::size_t{count} * 8));
    const auto readChunk = [&](std::size_t begin, unsigned reader) {
        for (std::size_t i = begin; i < std::min(begin + chunk, files.size()); ++i) {
            results[i].reader = reader;
            try {
                readFile(files[i], state[reader], results[i]);
            } catch (const FileError& failure) {
                // The file adds nothing; what it added before the failure goes.
                const unsigned keep = results[i].reader;
                results[i] = FileResult();
                results[i].reader = keep;
                results[i].failure = FailureNotice(files[i].path, failure.what());
            } catch (...) {
                results[i].error = std::current_exception();
            }
        }
    };
    std::atomic<std::size_t> next{std::size_t{count} * chunk};
    const auto work = [&](unsigned reader) {
        readChunk(std::size_t{reader} * chunk, reader);
        for (;;) {
            const std::size_t begin = next.fetch_add(chunk, std::memory_order_relaxed);
            if (begin >= files.size()) return;
            readChunk(begin, reader);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned reader = 1; reader < count; ++reader) {
        try {
            threads.emplace_back(work, reader);
        } catch (const std::system_error&) {
            // Fewer threads than hoped: this one reads the first files of those not started.
            for (unsigned left = reader; left < count; ++left)
                readChunk(std::size_t{left} * chunk, left);
            break;
        }
    }
    work(0);
    for (std::thread& thread : threads) thread.join();
    for (const FileResult& result : results) {
        if (result.error) std::rethrow_exception(result.error);
        if (result.failure) report.skippedFiles.push_back(*result.failure);
    }

    const auto applications = mergeKeys(state, &Reader::applications, report.applications);
    const auto windows = mergeKeys(state, &Reader::windows, report.windows);
    std::size_t rows = 0;
    for (const FileResult& result : results) rows += result.rows.size();
    report.rows.reserve(rows);
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileResult& result = results[i];
        const DayFile& file = files[i];
        const std::vector<std::uint32_t>& applicationOf = applications[result.reader];
        const std::vector<std::uint32_t>& windowOf = windows[result.reader];
        ReportDay& day = report.days.at(static_cast<std::size_t>(file.day));
        const std::size_t first = report.rows.size();
        for (const FileRow& own : result.rows) {
            ReportRow row;
            row.day = file.day;
            row.machine = file.machine;
            row.application = applicationOf[own.application];
            row.window = windowOf[own.window];
            row.samples = own.samples;
            row.economizedSamples = own.economized;
            row.wastedSamples = own.wasted;
            day.samples += own.samples;
            day.economizedSamples += own.economized;
            day.wastedSamples += own.wasted;
            report.rows.push_back(row);
        }
        std::vector<FileRow>().swap(result.rows);
        // The keys' numbers follow their texts.
        std::sort(report.rows.begin() + static_cast<std::ptrdiff_t>(first), report.rows.end(),
                  [](const ReportRow& a, const ReportRow& b) {
                      if (a.samples != b.samples) return a.samples > b.samples;
                      if (a.application != b.application) return a.application < b.application;
                      return a.window < b.window;
                  });
        day.awaySamples += result.awaySamples;
        day.pausedSamples += result.pausedSamples;
        day.privateSamples += result.privateSamples;
        report.skippedLines += result.skipped;
        for (TimelineSpan span : result.spans) {
            span.day = file.day;
            span.machine = file.machine;
            if (span.application != kInvalid) span.application = applicationOf[span.application];
            report.timeline.push_back(span);
        }
    }
}

}  // namespace dwellmark::core
