// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/journal/journal_line.h"

#include <cstdio>
#include <cstdlib>

#include "core/text.h"

namespace dwellmark::core {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool readHex(std::string_view text, std::size_t at, std::size_t count, unsigned& value)
{
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int digit = hexValue(text[at + i]);
        if (digit < 0) return false;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return true;
}

// Walks an escaped field: raw runs go to `raw`, escaped code units to `unit`. False for an
// escape the journal does not know, or a raw control character, which it never writes.
template <class Raw, class Unit>
bool walkEscaped(std::string_view field, Raw&& raw, Unit&& unit)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c != '\\') {
            if (c < 0x20 || c == 0x7F) return false;
            continue;
        }
        raw(field.substr(start, i - start));
        if (i + 1 >= field.size()) return false;
        const char kind = field[i + 1];
        unsigned value = 0;
        switch (kind) {
            case '\\':
                unit(u'\\');
                i += 1;
                break;
            case 't':
                unit(u'\t');
                i += 1;
                break;
            case 'n':
                unit(u'\n');
                i += 1;
                break;
            case 'r':
                unit(u'\r');
                i += 1;
                break;
            case 'x':
                if (!readHex(field, i + 2, 2, value) || value > 0x7F) return false;
                unit(static_cast<char16_t>(value));
                i += 3;
                break;
            case 'u':
                if (!readHex(field, i + 2, 4, value)) return false;
                unit(static_cast<char16_t>(value));
                i += 5;
                break;
            default:
                return false;
        }
        start = i + 1;
    }
    raw(field.substr(start));
    return true;
}

bool parseTwoDigits(std::string_view text, std::size_t at, int most, int& value)
{
    if (at + 2 > text.size()) return false;
    const char a = text[at], b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    value = (a - '0') * 10 + (b - '0');
    return value <= most;
}

// "HH:MM:SS+HH:MM"
bool parseTime(std::string_view text, int& secondOfDay, int& offset)
{
    int h = 0, m = 0, s = 0, oh = 0, om = 0;
    if (text.size() != 14 || text[2] != ':' || text[5] != ':' || text[11] != ':') return false;
    if (text[8] != '+' && text[8] != '-') return false;
    if (!parseTwoDigits(text, 0, 23, h) || !parseTwoDigits(text, 3, 59, m) ||
        !parseTwoDigits(text, 6, 59, s) || !parseTwoDigits(text, 9, 23, oh) ||
        !parseTwoDigits(text, 12, 59, om)) {
        return false;
    }
    secondOfDay = h * 3600 + m * 60 + s;
    offset = (oh * 3600 + om * 60) * (text[8] == '-' ? -1 : 1);
    return true;
}

bool parseSamples(std::string_view text, std::int32_t& samples)
{
    if (text.empty() || text.size() > 10 || text[0] == '0') return false;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > 0x7FFFFFFF) return false;
    samples = static_cast<std::int32_t>(value);
    return true;
}

void appendTwoDigits(std::string& out, int value)
{
    out.push_back(static_cast<char>('0' + value / 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

const char* signText(RuleSign sign)
{
    switch (sign) {
        case RuleSign::Positive:
            return "+";
        case RuleSign::Negative:
            return "-";
        case RuleSign::Both:
            return "+-";
        case RuleSign::None:
            break;
    }
    return ".";
}

}  // namespace

void AppendJournalEscaped(std::string& out, std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0x20 && c < 0x7F && c != u'\\') {
            out.push_back(static_cast<char>(c));
        } else if (c == u'\\') {
            out += "\\\\";
        } else if (c == u'\t') {
            out += "\\t";
        } else if (c == u'\n') {
            out += "\\n";
        } else if (c == u'\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
        } else {
            appendUtf8(out, c);
        }
    }
}

std::optional<std::u16string> UnescapeJournalField(std::string_view field)
{
    std::u16string out;
    out.reserve(field.size());
    const bool ok = walkEscaped(
        field,
        [&out](std::string_view raw) {
            if (raw.empty()) return;
            bool plain = true;
            for (const char c : raw) plain = plain && static_cast<unsigned char>(c) < 0x80;
            if (plain)
                out.append(raw.begin(), raw.end());
            else
                out += fromUtf8(raw);
        },
        [&out](char16_t unit) { out.push_back(unit); });
    if (!ok) return std::nullopt;
    return out;
}

std::optional<std::string> UnescapeJournalFieldUtf8(std::string_view field)
{
    bool escaped = false;
    for (const char c : field) escaped = escaped || c == '\\';
    if (!escaped) {
        // The common case: nothing to undo but bytes that are no UTF-8, which reports must
        // not pass on.
        bool plain = true;
        for (const char c : field) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7F) return std::nullopt;
            plain = plain && u < 0x80;
        }
        if (plain) return std::string(field);
    }
    const std::optional<std::u16string> text = UnescapeJournalField(field);
    if (!text) return std::nullopt;
    return toUtf8(*text);
}

void AppendJournalLine(std::string& out, const JournalLine& line)
{
    const int sod = line.secondOfDay;
    appendTwoDigits(out, sod / 3600);
    out.push_back(':');
    appendTwoDigits(out, sod / 60 % 60);
    out.push_back(':');
    appendTwoDigits(out, sod % 60);
    const int offset = line.utcOffsetSeconds < 0 ? -line.utcOffsetSeconds : line.utcOffsetSeconds;
    out.push_back(line.utcOffsetSeconds < 0 ? '-' : '+');
    appendTwoDigits(out, offset / 3600 % 24);
    out.push_back(':');
    appendTwoDigits(out, offset / 60 % 60);
    out.push_back('\t');
    out += std::to_string(line.samples);
    out.push_back('\t');
    switch (line.kind) {
        case JournalKind::Away:
            out += "away\n";
            return;
        case JournalKind::Paused:
            out += "paused\n";
            return;
        case JournalKind::Private:
            out += "private\n";
            return;
        case JournalKind::Window:
            break;
    }
    out += signText(line.sign);
    out.push_back('\t');
    AppendJournalEscaped(out, line.windowKey);
    out.push_back('\t');
    AppendJournalEscaped(out, line.applicationKey);
    out.push_back('\n');
}

std::optional<JournalFields> SplitJournalLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view fields[6];
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        if (count == 5) return std::nullopt;
        fields[count++] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    JournalFields out;
    if (count < 3 || !parseTime(fields[0], out.secondOfDay, out.utcOffsetSeconds) ||
        !parseSamples(fields[1], out.samples)) {
        return std::nullopt;
    }
    const std::string_view kind = fields[2];
    if (count == 3) {
        if (kind == "away")
            out.kind = JournalKind::Away;
        else if (kind == "paused")
            out.kind = JournalKind::Paused;
        else if (kind == "private")
            out.kind = JournalKind::Private;
        else
            return std::nullopt;
        return out;
    }
    if (count != 5) return std::nullopt;
    if (kind == "+")
        out.sign = RuleSign::Positive;
    else if (kind == "-")
        out.sign = RuleSign::Negative;
    else if (kind == "+-")
        out.sign = RuleSign::Both;
    else if (kind == ".")
        out.sign = RuleSign::None;
    else
        return std::nullopt;
    out.windowKey = fields[3];
    out.applicationKey = fields[4];
    return out;
}

std::optional<JournalLine> ParseJournalLine(std::string_view text)
{
    const std::optional<JournalFields> fields = SplitJournalLine(text);
    if (!fields) return std::nullopt;
    JournalLine line;
    line.secondOfDay = fields->secondOfDay;
    line.utcOffsetSeconds = fields->utcOffsetSeconds;
    line.samples = fields->samples;
    line.kind = fields->kind;
    line.sign = fields->sign;
    if (line.kind != JournalKind::Window) return line;
    std::optional<std::u16string> window = UnescapeJournalField(fields->windowKey);
    std::optional<std::u16string> application = UnescapeJournalField(fields->applicationKey);
    if (!window || !application) return std::nullopt;
    line.windowKey = std::move(*window);
    line.applicationKey = std::move(*application);
    return line;
}

}  // namespace dwellmark::core
