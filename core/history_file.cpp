// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/history_file.h"

#include <charconv>
#include <ctime>
#include <numeric>
#include <system_error>

#include "core/integer_text.h"
#include "core/os/system.h"
#include "core/report_views.h"
#include "core/text.h"
#include "core/text_file.h"

namespace dwellmark::core {

namespace {

// Appends `text` and CR LF in UTF-8 (`utf8`) or else in the ANSI code page. The three-line
// record cannot hold a line break, so one inside a text is written as a blank. False when the
// code page lacks a character of `text`; `out` then holds part of it.
bool AppendRecordLine(std::string& out, std::u16string_view text, bool utf8)
{
    const std::size_t start = out.size();
    out.resize(start + text.size());
    char* ascii = out.data() + start;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0x80) {
            out.resize(start + i);
            std::u16string rest(text.substr(i));
            for (char16_t& r : rest) {
                if (r == u'\r' || r == u'\n') r = u' ';
            }
            if (utf8) {
                out += toUtf8(rest);
            } else if (!os::AppendAnsi(out, rest)) {
                return false;
            }
            break;
        }
        ascii[i] = c == u'\r' || c == u'\n' ? ' ' : static_cast<char>(c);
    }
    out += "\r\n";
    return true;
}

bool AppendRecordLine(std::string& out, KeyText text, bool utf8)
{
    const unsigned char* bytes = text.narrowUnits();
    if (!bytes) {
        return AppendRecordLine(out, std::u16string_view(text.wideUnits(), text.size()), utf8);
    }
    if (!utf8) {
        // Latin-1 units: the code page decides what becomes of the ones beyond ASCII.
        return AppendRecordLine(out, std::u16string(bytes, bytes + text.size()), false);
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            out += c == '\r' || c == '\n' ? ' ' : static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out += "\r\n";
    return true;
}

std::string TimeStamp()
{
    const std::time_t now = std::time(nullptr);
    const std::tm local = os::LocalTime(now);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Moves an invalid file to a free name beside it. Returns the new path, or empty with
// `reason` set.
std::string KeepAside(const std::string& path, std::string& reason)
{
    const std::string base = path + ".invalid-" + TimeStamp();
    for (int n = 1; n < 1000; ++n) {
        const std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        if (FileExists(candidate)) continue;
        const std::error_code error = os::RenameFile(path, candidate);
        if (!error) return candidate;
        reason = error.message();
        return {};
    }
    reason = "no free name";
    return {};
}

}  // namespace

void SaveToFile(const CountMap& counts, const TextMap& lastAccess, const std::string& path)
{
    std::vector<std::uint32_t> positions(counts.size());
    std::iota(positions.begin(), positions.end(), 0u);
    std::vector<std::int32_t> values(counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i) values[i] = counts.valueAt(i);
    StableSortByValue(positions, values);

    // Gather the texts first in a tight loop, then encode them: a million keys in count
    // order sit all over memory, and this way the processor fetches many at once.
    struct Texts {
        KeyText key;
        std::u16string_view lastAccess;
    };
    std::vector<Texts> records(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const std::size_t pos = positions[positions.size() - 1 - i];
        const std::size_t at = lastAccess.positionOf(counts, pos);
        records[i] = {counts.keyAt(pos), at == TextMap::npos
                                             ? std::u16string_view()
                                             : std::u16string_view(lastAccess.valueAt(at))};
    }

    // The records in UTF-8 or else in the ANSI code page; false when the code page lacks a
    // character.
    std::string bytes;
    const auto encode = [&](bool utf8) {
        constexpr std::size_t kAhead = 8;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i + kAhead < records.size()) __builtin_prefetch(records[i + kAhead].key.units());
            if (!AppendRecordLine(bytes, records[i].key, utf8)) return false;
            char number[16];
            const auto end =
                std::to_chars(number, number + sizeof number, values[values.size() - 1 - i]).ptr;
            bytes.append(number, end);
            bytes += "\r\n";
            if (!AppendRecordLine(bytes, records[i].lastAccess, utf8)) return false;
        }
        return true;
    };
    bytes.reserve(counts.size() * 96);
    // A first key that starts with U+FEFF would read as a mark and lose it: mark the file.
    if (!records.empty() && !records.front().key.empty() && records.front().key[0] == u'\uFEFF') {
        bytes.assign(kUtf8Mark);
    }
    if (!encode(os::AnsiIsUtf8())) {
        // The code page would write the character as '?', and the key would read back as
        // another one and later double its entry: the whole file goes to UTF-8 with its mark,
        // which every reader takes.
        bytes.assign(kUtf8Mark);
        encode(true);
    }
    WriteFileAtomically(path, bytes);
}

HistoryLoadResult LoadFromFile(CountMap& counts, TextMap& lastAccess, const std::string& path)
{
    counts.clear();
    lastAccess.clear();
    HistoryLoadResult result;
    // Straight into the maps, a record at a time: a year of history is a million keys, and
    // neither its bytes, nor its decoded text, nor a list of its lines is ever held whole.
    DataFileReader file(path);
    TextLineReader reader(file);
    counts.reserve(reader.lineFeeds() / 3);
    lastAccess.reserve(reader.lineFeeds() / 3);
    std::u16string key;
    std::int32_t samples = 0;
    std::size_t lineCount = 0;
    for (std::u16string_view line; reader.next(line); ++lineCount) {
        switch (lineCount % 3) {
            case 0:
                key.assign(line);
                break;
            case 1:
                samples = ParseIntegerText(line).value_or(1);
                break;
            default:
                lastAccess.setKeyOf(counts, counts.assign(key, samples), std::u16string(line));
        }
    }
    if (lineCount % 3 == 0) return result;

    counts.clear();
    lastAccess.clear();
    result.invalid = true;
    // Windows renames no file that is still open.
    file.close();
    std::string reason;
    result.keptAs = KeepAside(path, reason);
    result.message = u"Invalid file\n\n";
    if (!result.keptAs.empty()) {
        result.message += u"It was kept as \"" + fromUtf8(result.keptAs) + u"\".";
    } else {
        result.message += u"It could not be kept aside (" + fromUtf8(reason) +
                          u") and will be replaced at the next save.";
    }
    return result;
}

}  // namespace dwellmark::core
