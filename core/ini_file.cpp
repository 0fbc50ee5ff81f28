// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ini_file.h"

#include "core/integer_text.h"
#include "core/os/system.h"
#include "core/text.h"
#include "core/text_file.h"

namespace dwellmark::core {

namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

std::u16string_view trimmed(std::u16string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

char16_t foldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool sameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    }
    return true;
}

bool fitsAnsi(std::u16string_view text)
{
    std::string bytes;
    return os::AppendAnsi(bytes, text);
}

// What a reader sees of a stored value: one pair of matching quotes off, then the length cut.
std::u16string readableValue(std::u16string_view stored)
{
    if (stored.size() >= 2 && (stored.front() == u'"' || stored.front() == u'\'') &&
        stored.back() == stored.front()) {
        stored = stored.substr(1, stored.size() - 2);
    }
    if (stored.size() > kIniMaxValueLength) {
        stored = stored.substr(0, kIniMaxValueLength);
        // Never hand out half a surrogate pair.
        if (!stored.empty() && stored.back() >= 0xD800 && stored.back() <= 0xDBFF) {
            stored.remove_suffix(1);
        }
    }
    return std::u16string(stored);
}

// A settings file that exists but must not be replaced: one without any write permission
// (which holds even for root), read-only on Windows, or one this process may not write.
bool isReadOnlyFile(const std::string& path)
{
    os::FileStatus status;
    if (os::StatusOf(path, status) || status.kind != os::FileKind::Regular) return false;
    return status.readOnly || os::WriteAccess(path);
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path))
{
    os::FileStatus status;
    if (os::StatusOf(path_, status)) {
        // Nothing there (or nothing we may look at): a new file. Anything but a missing file
        // makes the first write fail, as it should.
        return;
    }
    try {
        parse(ReadFileBytes(path_));
    } catch (const FileError&) {
        // Settings that cannot be read fall back to their defaults; the file itself is kept.
        lines_.clear();
        unreadable_ = true;
    }
}

IniFile::IniFile(std::string path, std::string_view bytes) : path_(std::move(path))
{
    parse(bytes);
}

void IniFile::parse(std::string_view bytes)
{
    if (bytes.substr(0, 2) == "\xFF\xFE") {
        form_ = Form::Utf16;
        mark_ = "\xFF\xFE";
    } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        form_ = Form::Utf8;
        mark_ = "\xEF\xBB\xBF";
    }
    const bool utf16 = form_ == Form::Utf16;
    bytes.remove_prefix(mark_.size());

    // Lines end at CR LF, a lone CR or a lone LF, found code unit by code unit.
    // A byte of CR or LF is never part of a longer character in an ANSI code page (the
    // second byte of a Japanese or Chinese character is 0x40 or above).
    const std::size_t unit = utf16 ? 2 : 1;
    auto unitAt = [&](std::size_t i) -> char16_t {
        if (!utf16) return static_cast<unsigned char>(bytes[i]);
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    };

    std::size_t start = 0;
    std::size_t i = 0;
    const std::size_t whole = bytes.size() - bytes.size() % unit;
    while (i < whole) {
        const char16_t c = unitAt(i);
        if (c != u'\r' && c != u'\n') {
            i += unit;
            continue;
        }
        const std::size_t textEnd = i;
        i += unit;
        if (c == u'\r' && i < whole && unitAt(i) == u'\n') i += unit;
        Line line = makeLine(decode(bytes.substr(start, textEnd - start), form_));
        line.raw = std::string(bytes.substr(start, i - start));
        lines_.push_back(std::move(line));
        start = i;
    }
    if (start < bytes.size()) {
        // The last line without a break. A stray odd byte of UTF-16 is half a code unit: it
        // reads as U+FFFD and is kept as that whole unit, so that lines written after it stay
        // aligned and read back.
        Line line = makeLine(decode(bytes.substr(start), form_));
        line.raw = whole == bytes.size() ? std::string(bytes.substr(start))
                                         : encode(decode(bytes.substr(start), form_), form_);
        lines_.push_back(std::move(line));
    }
}

IniFile::Line IniFile::makeLine(std::u16string_view text) const
{
    Line line;
    const std::u16string_view body = trimmed(text);
    line.blank = body.empty();
    if (!body.empty() && body.front() == u'[') {
        const auto close = body.rfind(u']');
        if (close != std::u16string_view::npos) {
            line.kind = Line::Kind::Section;
            line.name = std::u16string(trimmed(body.substr(1, close - 1)));
            return line;
        }
    }
    const auto equals = body.find(u'=');
    if (equals != std::u16string_view::npos) {
        line.kind = Line::Kind::Key;
        line.name = std::u16string(trimmed(body.substr(0, equals)));
        line.value = std::u16string(trimmed(body.substr(equals + 1)));
    }
    return line;
}

std::u16string IniFile::decode(std::string_view raw, Form form)
{
    switch (form) {
        case Form::Utf16:
            return DecodeUtf16Units(raw, false);
        case Form::Utf8:
            return fromUtf8(raw);
        case Form::Ansi:
            break;
    }
    return os::DecodeAnsi(raw);
}

// The text in `form`; one the ANSI code page cannot hold never gets here (see fitsAnsi).
std::string IniFile::encode(std::u16string_view text, Form form)
{
    switch (form) {
        case Form::Utf16:
            return EncodeUtf16Units(text, false);
        case Form::Utf8:
            return toUtf8(text);
        case Form::Ansi:
            break;
    }
    std::string bytes;
    (void)os::AppendAnsi(bytes, text);
    return bytes;
}

bool IniFile::endsWithLineBreak(const std::string& raw, Form form)
{
    if (form != Form::Utf16) return !raw.empty() && (raw.back() == '\n' || raw.back() == '\r');
    if (raw.size() < 2 || raw.size() % 2 != 0) return false;
    const char hi = raw[raw.size() - 1];
    const char lo = raw[raw.size() - 2];
    return hi == '\0' && (lo == '\n' || lo == '\r');
}

std::optional<IniFile::SectionSpan> IniFile::findSection(std::u16string_view section) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Line::Kind::Section || !sameName(lines_[i].name, section)) continue;
        SectionSpan span{i, i + 1};
        while (span.end < lines_.size() && lines_[span.end].kind != Line::Kind::Section) ++span.end;
        return span;
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::findKey(const SectionSpan& span, std::u16string_view key) const
{
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        if (lines_[i].kind == Line::Kind::Key && sameName(lines_[i].name, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::u16string> IniFile::readString(std::u16string_view section,
                                                  std::u16string_view key) const
{
    const auto span = findSection(section);
    if (!span) return std::nullopt;
    const auto index = findKey(*span, key);
    if (!index) return std::nullopt;
    return readableValue(lines_[*index].value);
}

std::u16string IniFile::readString(std::u16string_view section, std::u16string_view key,
                                   std::u16string_view fallback) const
{
    auto value = readString(section, key);
    return value ? std::move(*value) : std::u16string(fallback);
}

std::int32_t IniFile::readInteger(std::u16string_view section, std::u16string_view key,
                                  std::int32_t fallback) const
{
    const auto value = readString(section, key);
    if (!value) return fallback;
    return ParseIntegerText(*value).value_or(fallback);
}

bool IniFile::readBool(std::u16string_view section, std::u16string_view key, bool fallback) const
{
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(std::u16string_view section, std::u16string_view key,
                          std::u16string_view value)
{
    std::u16string oneLine(value);
    for (char16_t& c : oneLine) {
        if (c == u'\r' || c == u'\n') c = u' ';
    }

    std::vector<Line> next = lines_;
    Form form = form_;
    std::string mark = mark_;
    // A text the ANSI code page lacks would be written as question marks: the whole file
    // goes to UTF-16 with its mark first, its other lines unchanged in their text.
    if (form == Form::Ansi && !(fitsAnsi(oneLine) && fitsAnsi(key) && fitsAnsi(section))) {
        form = Form::Utf16;
        mark = "\xFF\xFE";
        for (Line& line : next) line.raw = encode(decode(line.raw, Form::Ansi), form);
    }
    const std::string lineBreak = encode(u"\r\n", form);
    auto keyLine = [&](std::u16string_view name) {
        std::u16string text(name);
        text += u'=';
        text += oneLine;
        Line line = makeLine(text);
        line.raw = encode(text, form) + lineBreak;
        return line;
    };
    auto terminate = [&](std::size_t index) {
        if (!endsWithLineBreak(next[index].raw, form)) next[index].raw += lineBreak;
    };

    const auto span = findSection(section);
    if (!span) {
        if (!next.empty()) terminate(next.size() - 1);
        std::u16string headerText;
        headerText.reserve(section.size() + 2);
        headerText.push_back(u'[');
        headerText.append(section);
        headerText.push_back(u']');
        Line header = makeLine(headerText);
        header.raw = encode(headerText, form) + lineBreak;
        next.push_back(std::move(header));
        next.push_back(keyLine(key));
    } else if (const auto index = findKey(*span, key)) {
        if (next[*index].value == oneLine) {
            // Nothing to change, but a file that cannot take the write must still say so.
            if (isReadOnlyFile(path_)) throw IniWriteError("Unable to write to " + path_);
            return;
        }
        next[*index] = keyLine(next[*index].name);
    } else {
        // After the section's last non-blank line, so blank lines before the next section
        // stay where they are.
        std::size_t last = span->header;
        for (std::size_t i = span->header + 1; i < span->end; ++i) {
            if (!next[i].blank) last = i;
        }
        terminate(last);
        next.insert(next.begin() + static_cast<std::ptrdiff_t>(last + 1), keyLine(key));
    }

    const std::string failure = "Unable to write to " + path_;
    if (unreadable_ || isReadOnlyFile(path_)) throw IniWriteError(failure);
    std::string content = mark;
    for (const Line& line : next) content += line.raw;
    try {
        WriteFileAtomically(path_, content);
    } catch (const FileError&) {
        throw IniWriteError(failure);
    }
    lines_ = std::move(next);
    form_ = form;
    mark_ = std::move(mark);
}

void IniFile::writeInteger(std::u16string_view section, std::u16string_view key, std::int32_t value)
{
    writeString(section, key, decimal(value));
}

void IniFile::writeBool(std::u16string_view section, std::u16string_view key, bool value)
{
    writeString(section, key, value ? u"1" : u"0");
}

std::string IniFile::bytes() const
{
    std::string content = mark_;
    for (const Line& line : lines_) content += line.raw;
    return content;
}

}  // namespace dwellmark::core
