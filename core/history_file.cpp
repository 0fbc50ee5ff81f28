// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/history_file.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <numeric>
#include <system_error>

#include "core/integer_text.h"
#include "core/report_views.h"
#include "core/text.h"
#include "core/text_file.h"

namespace dwellmark::core {

namespace {

// The three-line record cannot hold a line break, so one inside a text becomes a blank.
std::u16string_view OnOneLine(std::u16string_view text, std::u16string& buffer)
{
    if (text.find_first_of(u"\r\n") == std::u16string_view::npos) return text;
    buffer.assign(text);
    for (char16_t& c : buffer) {
        if (c == u'\r' || c == u'\n') c = u' ';
    }
    return buffer;
}

std::string TimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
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
        if (std::rename(path.c_str(), candidate.c_str()) == 0) return candidate;
        reason = std::generic_category().message(errno);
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

    LineEncoder encoder(TextEncoding::Ansi);
    std::u16string buffer;
    for (std::size_t i = positions.size(); i-- > 0;) {
        const std::size_t pos = positions[i];
        const std::u16string_view key = counts.keyAt(pos);
        encoder.add(OnOneLine(key, buffer));
        encoder.add(decimal(values[i]));
        const std::size_t at = lastAccess.positionOf(counts, pos);
        encoder.add(at == TextMap::npos ? std::u16string_view()
                                        : OnOneLine(lastAccess.valueAt(at), buffer));
    }
    WriteFileAtomically(path, encoder.bytes());
}

HistoryLoadResult LoadFromFile(CountMap& counts, TextMap& lastAccess, const std::string& path)
{
    counts.clear();
    lastAccess.clear();
    HistoryLoadResult result;
    std::u16string text = DecodeText(ReadFileBytes(path)).text;
    const std::vector<std::u16string_view> lines = SplitLineViews(text);

    if (lines.size() % 3 != 0) {
        result.invalid = true;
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

    counts.reserve(lines.size() / 3);
    lastAccess.reserve(lines.size() / 3);
    for (std::size_t i = 0; i < lines.size(); i += 3) {
        counts.set(lines[i], ParseIntegerText(lines[i + 1]).value_or(1));
        lastAccess.set(lines[i], std::u16string(lines[i + 2]));
    }
    return result;
}

}  // namespace dwellmark::core
