// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text_file.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>

#include "core/memory_advice.h"
#include "core/os/system.h"
#include "core/temporary_files.h"
#include "core/text.h"

namespace dwellmark::core {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

[[noreturn]] void fail(const char* what, const std::string& path, std::error_code error)
{
    throw FileError(std::string(what) + " \"" + path + "\". " + error.message());
}

// What stands at `path` when it is no regular file, in the words of ls and file(1).
std::string kindOf(os::FileKind kind)
{
    switch (kind) {
        case os::FileKind::Folder:
            return "a folder";
        case os::FileKind::Fifo:
            return "a FIFO";
        case os::FileKind::Socket:
            return "a socket";
        case os::FileKind::CharacterDevice:
            return "a character device";
        case os::FileKind::BlockDevice:
            return "a block device";
        case os::FileKind::Regular:
        case os::FileKind::Other:
            break;
    }
    return "no regular file";
}

[[noreturn]] void failNotRegular(const char* what, const std::string& path, os::FileKind kind)
{
    throw FileError(std::string(what) + " \"" + path + "\". It is " + kindOf(kind) +
                    ", not a regular file");
}

[[noreturn]] void failTooLarge(const std::string& path, std::uint64_t size)
{
    throw FileError("Cannot read file \"" + path + "\". It holds " + std::to_string(size) +
                    " bytes or more, over the limit of " + std::to_string(kMaxDataFileBytes >> 20) +
                    " MiB for a data file, far beyond any real history");
}

bool startsWith(std::string_view bytes, std::string_view mark)
{
    return bytes.substr(0, mark.size()) == mark;
}

std::u16string decodeUtf8(std::string_view bytes)
{
    // History files are mostly ASCII: copy runs of it straight through.
    std::size_t ascii = 0;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
    if (ascii == bytes.size()) return std::u16string(bytes.begin(), bytes.end());
    return fromUtf8(bytes);
}

// Text in the ANSI code page: UTF-8 on Linux, the system's code page on Windows. Every such
// code page keeps ASCII as it is.
std::u16string decodeAnsi(std::string_view bytes)
{
    if (os::AnsiIsUtf8()) return decodeUtf8(bytes);
    std::size_t ascii = 0;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
    if (ascii == bytes.size()) return std::u16string(bytes.begin(), bytes.end());
    return os::DecodeAnsi(bytes);
}

// Creates a fresh file beside `path`; its name is returned in `tempPath`.
std::error_code createTemporaryBeside(const std::string& path, os::File& file,
                                      std::string& tempPath)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = TemporaryFileName(path, os::CurrentProcessId(), counter++);
        const std::error_code error = os::File::createNew(tempPath, file);
        if (error != std::errc::file_exists) return error;
    }
    return std::make_error_code(std::errc::file_exists);
}

}  // namespace

bool FileExists(const std::string& path)
{
    os::FileStatus status;
    return !os::StatusOf(path, status) && status.kind != os::FileKind::Folder;
}

DataFileReader::DataFileReader(const std::string& path) : path_(path)
{
    // Only a regular file is read: a FIFO, a socket or a device (also behind a link) would
    // block start-up or never end. Checked before the open, so that no device is opened at
    // all, and again on what was opened, in case the name changed in between.
    os::FileStatus status;
    if (const auto error = os::StatusOf(path, status)) fail("Cannot open file", path, error);
    if (status.kind != os::FileKind::Regular) failNotRegular("Cannot open file", path, status.kind);
    if (const auto error = os::File::openForReading(path, file_))
        fail("Cannot open file", path, error);
    if (const auto error = file_.status(status)) fail("Cannot open file", path, error);
    if (status.kind != os::FileKind::Regular) failNotRegular("Cannot open file", path, status.kind);
    size_ = status.size;
    if (size_ > kMaxDataFileBytes) failTooLarge(path, size_);
}

DataFileReader::~DataFileReader() = default;

void DataFileReader::close()
{
    (void)file_.close();
}

std::size_t DataFileReader::appendTo(std::string& out, std::size_t most)
{
    const std::size_t start = out.size();
    out.resize(start + most);
    std::size_t got = 0;
    if (const auto error = file_.read(out.data() + start, most, got)) {
        out.resize(start);
        fail("Cannot read file", path_, error);
    }
    out.resize(start + got);
    read_ += got;
    // A file that grows while it is read is held to the same bound.
    if (read_ > kMaxDataFileBytes) failTooLarge(path_, read_);
    return got;
}

std::string ReadFileBytes(const std::string& path)
{
    DataFileReader file(path);
    // Read straight into the result: a year of history is a hundred megabytes, and a copy
    // through a small buffer costs as much as the read.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(file.size()));
    AdviseHugePages(bytes.data(), bytes.capacity());
    const std::size_t block = std::size_t{1} << 16;
    while (file.appendTo(bytes, std::max(block, bytes.capacity() - bytes.size())) > 0) {
    }
    return bytes;
}

DecodedText DecodeText(std::string_view bytes)
{
    if (startsWith(bytes, kUtf8Mark)) {
        return {decodeUtf8(bytes.substr(3)), TextEncoding::Utf8Bom};
    }
    if (startsWith(bytes, "\xFF\xFE")) {
        return {DecodeUtf16Units(bytes.substr(2), false), TextEncoding::Utf16LeBom};
    }
    if (startsWith(bytes, "\xFE\xFF")) {
        return {DecodeUtf16Units(bytes.substr(2), true), TextEncoding::Utf16BeBom};
    }
    return {decodeAnsi(bytes), TextEncoding::Ansi};
}

std::vector<std::u16string_view> SplitLineViews(std::u16string_view text)
{
    std::vector<std::u16string_view> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n')) + 1);
    std::size_t start = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.push_back(text.substr(start));
    return lines;
}

TextLineReader::TextLineReader(std::string_view bytes)
{
    startOn(bytes);
}

TextLineReader::TextLineReader(DataFileReader& file, std::size_t blockBytes)
    : file_(&file), blockBytes_(std::max<std::size_t>(blockBytes, 1))
{
    // Enough for any mark; a regular file gives what is asked unless it ends.
    while (buffer_.size() < 3 && file.appendTo(buffer_, blockBytes_) > 0) {
    }
    if (startsWith(buffer_, "\xFF\xFE") || startsWith(buffer_, "\xFE\xFF")) {
        while (file.appendTo(buffer_, std::max(blockBytes_, std::size_t{1} << 20)) > 0) {
        }
        file_ = nullptr;
        startOn(buffer_);
        buffer_.clear();
        buffer_.shrink_to_fit();
        return;
    }
    startOn(buffer_);
    if (file.size() > buffer_.size() && !buffer_.empty()) {
        lineFeeds_ = static_cast<std::size_t>(static_cast<double>(lineFeeds_) *
                                              static_cast<double>(file.size()) /
                                              static_cast<double>(buffer_.size()));
    }
}

void TextLineReader::startOn(std::string_view bytes)
{
    if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")) {
        decoded_ = DecodeText(bytes).text;
        wide_ = true;
        lineFeeds_ = static_cast<std::size_t>(std::count(decoded_.begin(), decoded_.end(), u'\n'));
        return;
    }
    bytes_ = bytes;
    const bool marked = startsWith(bytes, kUtf8Mark);
    pos_ = marked ? kUtf8Mark.size() : 0;
    codePage_ = !marked && !os::AnsiIsUtf8();
    lineFeeds_ = static_cast<std::size_t>(std::count(bytes_.begin(), bytes_.end(), '\n'));
}

// Drops what was read, adds a block; `scanned` (an offset in the bytes) follows the move.
bool TextLineReader::readMore(std::size_t& scanned)
{
    if (!file_) return false;
    buffer_.erase(0, pos_);
    scanned -= pos_;
    pos_ = 0;
    const std::size_t got = file_->appendTo(buffer_, blockBytes_);
    bytes_ = buffer_;
    if (got == 0) file_ = nullptr;
    return got > 0;
}

bool TextLineReader::next(std::u16string_view& line)
{
    if (wide_) {
        const std::size_t n = decoded_.size();
        if (pos_ >= n) return false;
        std::size_t end = pos_;
        while (end < n && decoded_[end] != u'\r' && decoded_[end] != u'\n') ++end;
        line = std::u16string_view(decoded_).substr(pos_, end - pos_);
        if (end < n && decoded_[end] == u'\r' && end + 1 < n && decoded_[end + 1] == u'\n') ++end;
        pos_ = end + 1;
        return true;
    }
    std::size_t end = pos_;
    bool ascii = true;
    for (;;) {
        for (; end < bytes_.size(); ++end) {
            const auto c = static_cast<unsigned char>(bytes_[end]);
            if (c == '\r' || c == '\n') break;
            ascii = ascii && c < 0x80;
        }
        // The line goes on into the next block, or its CR may be the first half of a CR LF.
        const bool open = end == bytes_.size() || (bytes_[end] == '\r' && end + 1 == bytes_.size());
        if (!open || !readMore(end)) break;
    }
    const std::size_t n = bytes_.size();
    if (pos_ >= n) return false;
    const std::string_view raw = bytes_.substr(pos_, end - pos_);
    if (ascii) {
        line_.resize(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) line_[i] = static_cast<char16_t>(raw[i]);
    } else {
        line_ = codePage_ ? os::DecodeAnsi(raw) : fromUtf8(raw);
    }
    if (end < n && bytes_[end] == '\r' && end + 1 < n && bytes_[end + 1] == '\n') ++end;
    pos_ = end + 1;
    line = line_;
    return true;
}

std::vector<std::u16string> SplitLines(std::u16string_view text)
{
    const auto views = SplitLineViews(text);
    return std::vector<std::u16string>(views.begin(), views.end());
}

std::vector<std::u16string> ReadTextLines(const std::string& path, TextEncoding* encoding)
{
    DecodedText decoded = DecodeText(ReadFileBytes(path));
    if (encoding) *encoding = decoded.encoding;
    return SplitLines(decoded.text);
}

std::u16string DecodeUtf16Units(std::string_view bytes, bool bigEndian)
{
    std::u16string out;
    out.reserve(bytes.size() / 2 + 1);
    const std::size_t pairs = bytes.size() / 2;
    for (std::size_t i = 0; i < pairs; ++i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        out.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
    }
    // An odd byte at the end is half a code unit: an ill-formed sequence of its own.
    if (bytes.size() % 2 != 0) out.push_back(kReplacement);
    return out;
}

std::string EncodeUtf16Units(std::u16string_view text, bool bigEndian)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        const char hi = static_cast<char>(unit >> 8);
        const char lo = static_cast<char>(unit & 0xFF);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    }
    return out;
}

std::string EncodeText(std::u16string_view text, TextEncoding encoding)
{
    switch (encoding) {
        case TextEncoding::Utf8Bom:
            return std::string(kUtf8Mark) + toUtf8(text);
        case TextEncoding::Utf16LeBom:
            return "\xFF\xFE" + EncodeUtf16Units(text, false);
        case TextEncoding::Utf16BeBom:
            return "\xFE\xFF" + EncodeUtf16Units(text, true);
        case TextEncoding::Ansi:
            break;
    }
    if (os::AnsiIsUtf8()) return toUtf8(text);
    std::string bytes;
    if (os::AppendAnsi(bytes, text)) return bytes;
    return std::string(kUtf8Mark) + toUtf8(text);
}

void LineEncoder::add(std::u16string_view line)
{
    append(line);
    if (encoding_ != TextEncoding::Ansi) {
        const std::size_t mark = encoding_ == TextEncoding::Utf8Bom ? 3 : 2;
        bytes_ += EncodeText(u"\r\n", encoding_).substr(mark);
        return;
    }
    bytes_ += "\r\n";
}

void LineEncoder::append(std::u16string_view text)
{
    // A first line that starts with U+FEFF would start an unmarked file with EF BB BF, which
    // every reader takes for a mark and drops: give such a file a mark of its own. (A code
    // page other than UTF-8 lacks the character, and the whole file turns to UTF-8 below.)
    if (bytes_.empty() && encoding_ == TextEncoding::Ansi && StartsWithByteOrderMark(text) &&
        os::AnsiIsUtf8()) {
        bytes_.assign(kUtf8Mark);
    }
    if (encoding_ != TextEncoding::Ansi) {
        std::string encoded = EncodeText(text, encoding_);
        // The mark opens the file only: drop it from every line after the first.
        const std::size_t mark = encoding_ == TextEncoding::Utf8Bom ? 3 : 2;
        bytes_.append(encoded, bytes_.empty() ? 0 : mark, std::string::npos);
        return;
    }
    // Most keys are ASCII: copy it straight, convert only what is not.
    std::size_t i = 0;
    while (i < text.size() && text[i] < 0x80) ++i;
    if (i == text.size()) {
        for (const char16_t c : text) bytes_.push_back(static_cast<char>(c));
    } else if (!os::AppendAnsi(bytes_, text)) {
        // The code page lacks a character, which it would write as '?' and so read back as
        // another text: the whole file goes to UTF-8 with its mark, which every reader takes.
        std::string utf8(kUtf8Mark);
        utf8 += toUtf8(os::DecodeAnsi(bytes_));
        bytes_ = std::move(utf8);
        encoding_ = TextEncoding::Utf8Bom;
        bytes_ += toUtf8(text);
    }
}

std::string EncodeLines(const std::vector<std::u16string>& lines, TextEncoding encoding)
{
    LineEncoder encoder(encoding);
    for (const auto& line : lines) encoder.add(line);
    return encoder.bytes();
}

void WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    // A file the user made read-only is not replaced behind their back, as creating it anew
    // would fail; the permission bits count, also for root, whom access() lets through. What
    // is no regular file (a FIFO, a device) is not replaced either.
    os::FileStatus old;
    const bool replacing = !os::StatusOf(path, old);
    if (replacing && old.kind != os::FileKind::Regular) {
        failNotRegular("Cannot write file", path, old.kind);
    }
    if (replacing && old.readOnly) {
        fail("Cannot write file", path, std::make_error_code(std::errc::permission_denied));
    }
    if (replacing) {
        if (const auto error = os::WriteAccess(path)) fail("Cannot write file", path, error);
    }

    os::File file;
    std::string tempPath;
    if (const auto error = createTemporaryBeside(path, file, tempPath)) {
        fail("Cannot create file", path, error);
    }

    // A replaced file keeps its permissions; a new one gets the usual 0666 less the umask.
    if (replacing) (void)file.keepFrom(old);

    std::error_code error = file.writeAll(bytes);
    if (!error) error = file.flushToDisk();
    if (const auto closing = file.close(); closing && !error) error = closing;
    if (!error) error = os::MoveIntoPlace(tempPath, path);
    if (error) {
        (void)os::RemoveFile(tempPath);
        fail("Cannot write file", path, error);
    }
}

}  // namespace dwellmark::core
