// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/os/system.h"

namespace dwellmark::core {

// How a data file's bytes stand for text. Files without a byte-order mark are in the "ANSI
// code page", which is UTF-8 on Linux.
enum class TextEncoding { Ansi, Utf8Bom, Utf16LeBom, Utf16BeBom };

struct DecodedText {
    std::u16string text;
    TextEncoding encoding = TextEncoding::Ansi;
};

// The largest data file that is read: a year of history is about 100 MB (a million window
// keys), so anything larger is not one, and reading it would only exhaust memory.
inline constexpr std::uint64_t kMaxDataFileBytes = std::uint64_t{512} << 20;

// The UTF-8 byte-order mark, and whether a text begins with the character it encodes
// (U+FEFF), which an unmarked file cannot begin with and keep.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
inline bool StartsWithByteOrderMark(std::u16string_view text)
{
    return !text.empty() && text.front() == u'\uFEFF';
}

// A file that cannot be opened, read, created or written. what() names the file and the
// system's reason, ready to show to the user.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Paths are the OS's byte strings (UTF-8 on Linux).
bool FileExists(const std::string& path);
// The whole file. Throws FileError, also for a path that is no regular file (a FIFO, a
// socket, a device: none of them is opened for a blocking read) and for a file larger than
// kMaxDataFileBytes.
std::string ReadFileBytes(const std::string& path);

// Detects a byte-order mark (EF BB BF, FF FE, FE FF) and decodes the rest accordingly, else
// decodes the ANSI code page. Each ill-formed sequence becomes one U+FFFD.
DecodedText DecodeText(std::string_view bytes);
// Splits at CR LF, lone CR and lone LF. A break at the very end starts no further line; an
// empty text has no lines.
std::vector<std::u16string> SplitLines(std::u16string_view text);
// SplitLines without copying: the views point into `text`, which must outlive them.
std::vector<std::u16string_view> SplitLineViews(std::u16string_view text);
// A data file opened for reading with the checks of ReadFileBytes (a regular file, within
// kMaxDataFileBytes), read a block at a time.
class DataFileReader {
public:
    // Throws FileError.
    explicit DataFileReader(const std::string& path);
    ~DataFileReader();
    DataFileReader(const DataFileReader&) = delete;
    DataFileReader& operator=(const DataFileReader&) = delete;

    // The file's size when it was opened.
    std::uint64_t size() const { return size_; }
    // Appends up to `most` bytes of the file to `out`; 0 at its end. Throws FileError, also
    // when the file grows beyond kMaxDataFileBytes while it is read.
    std::size_t appendTo(std::string& out, std::size_t most);
    // Lets go of the file before it goes, so that it can be renamed on every system.
    void close();

private:
    std::string path_;
    os::File file_;
    std::uint64_t size_ = 0;
    std::uint64_t read_ = 0;
};

// DecodeText + SplitLineViews one line at a time, for files too large to hold whole beside
// what is made of them (a year of history is a hundred megabytes of text). Files in the ANSI
// code page or UTF-8 are read a block and decoded a line at a time; a line break is never
// part of a multi-byte sequence, so each line decodes as it would within the whole text.
// UTF-16 files are read and decoded whole.
class TextLineReader {
public:
    // From bytes already read, which must outlive the reader.
    explicit TextLineReader(std::string_view bytes);
    // From a file, read `blockBytes` at a time; the file must outlive the reader. Throws
    // FileError.
    explicit TextLineReader(DataFileReader& file, std::size_t blockBytes = std::size_t{1} << 20);
    // The next line; false after the last. The view is valid until the next call. Throws
    // FileError when the file cannot be read on.
    bool next(std::u16string_view& line);
    // About how many lines there are, to reserve room for what is made of them: the LF count
    // of the whole text, or for a file read in blocks, of its first block in proportion.
    std::size_t lineFeeds() const { return lineFeeds_; }

private:
    void startOn(std::string_view bytes);
    bool readMore(std::size_t& scanned);

    DataFileReader* file_ = nullptr;  // while blocks are still to come
    std::size_t blockBytes_ = 0;
    std::string buffer_;      // the unread part of the file's blocks
    std::string_view bytes_;  // what is read so far, from buffer_ or the caller's bytes
    std::u16string decoded_;  // the whole text of a UTF-16 file
    bool wide_ = false;
    // An unmarked file of a code page other than UTF-8 (the ANSI code page of Windows).
    bool codePage_ = false;
    std::size_t pos_ = 0;
    std::size_t lineFeeds_ = 0;
    std::u16string line_;
};

// ReadFileBytes + DecodeText + SplitLines. Throws FileError.
std::vector<std::u16string> ReadTextLines(const std::string& path,
                                          TextEncoding* encoding = nullptr);

// `text` in `encoding`, with the byte-order mark for the marked encodings. A lone surrogate
// becomes U+FFFD in the UTF-8 forms. A text that the ANSI code page cannot hold is given in
// UTF-8 with its mark instead.
std::string EncodeText(std::u16string_view text, TextEncoding encoding);
// Bare UTF-16 code units, without a byte-order mark, for files that keep their own mark. An odd
// byte at the end decodes as U+FFFD.
std::u16string DecodeUtf16Units(std::string_view bytes, bool bigEndian);
std::string EncodeUtf16Units(std::u16string_view text, bool bigEndian);
// Every line followed by CR LF, in `encoding` (one mark at the start for marked encodings).
// No lines give zero bytes (not even a mark).
std::string EncodeLines(const std::vector<std::u16string>& lines, TextEncoding encoding);

// EncodeLines one line at a time, for files too large to gather as lines first.
class LineEncoder {
public:
    explicit LineEncoder(TextEncoding encoding = TextEncoding::Ansi) : encoding_(encoding) {}
    void reserve(std::size_t bytes) { bytes_.reserve(bytes); }
    // Appends `line` and CR LF (the mark goes before the first line; in the ANSI code page a
    // first line starting with U+FEFF gets the UTF-8 mark, so that it reads back whole).
    void add(std::u16string_view line);
    const std::string& bytes() const { return bytes_; }
    // Ansi until a text turns up that the ANSI code page cannot hold (never on Linux, where it
    // is UTF-8): from then on, and for what was written before, UTF-8 with its mark.
    TextEncoding encoding() const { return encoding_; }

private:
    // `text` without a line break.
    void append(std::u16string_view text);

    TextEncoding encoding_;
    std::string bytes_;
};

// Replaces the file at `path` as a whole: the bytes go to a temporary file in the same folder,
// which is flushed to disk and then renamed over `path`. On any failure the old file is left
// untouched, the temporary file is removed, and FileError is thrown. A file without any write
// permission (even for root) or one that is no regular file is not replaced: FileError.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace dwellmark::core
