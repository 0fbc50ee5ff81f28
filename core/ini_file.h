// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dwellmark::core {

// A key that could not be written. what() is "Unable to write to " and the file's path.
class IniWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Longest value a read gives back, in UTF-16 code units; the rest of a longer value is cut.
inline constexpr std::size_t kIniMaxValueLength = 2047;

// A settings file in INI form, kept the way settings files written on Windows have always
// behaved, so that one file can move between the two:
// - section and key names match without regard to (ASCII) case, and the blanks around a
//   name, a value and the "=" are not part of them;
// - where a section or a key comes more than once, the first one counts;
// - a value is taken as it stands, with one pair of matching surrounding quotes (" or ')
//   removed; a present but empty value reads as empty;
// - lines the program does not change stay byte for byte as they were (unknown sections and
//   keys, comments, blank lines, their line breaks); a changed key line keeps its place;
// - a new key goes after the last line of its section, a new section at the end of the file;
// - new lines end with CR LF; the text is in the ANSI code page (UTF-8 on Linux, the
//   system's code page on Windows, as other Windows programs read and write such a file), or
//   UTF-16 little-endian when the file starts with FF FE (a UTF-8 mark EF BB BF is kept too);
//   an odd byte at the end of a UTF-16 file reads as U+FFFD and is written back as that
//   character;
// - a text the code page cannot hold turns the whole file into UTF-16 little-endian with its
//   mark, which the Windows profile functions read, rather than into question marks.
// Each write replaces the whole file at once, so a key written is on disk when the call
// returns and a failed write leaves the old file as it was.
class IniFile {
public:
    // Reads the file at `path` (the OS's byte string). A missing file reads as empty; so does
    // one that exists but cannot be read, and then no write replaces it.
    explicit IniFile(std::string path);
    // The same over `bytes`, as if the file at `path` held them.
    IniFile(std::string path, std::string_view bytes);

    const std::string& path() const { return path_; }

    // The value, or nullopt when the section or the key is missing.
    std::optional<std::u16string> readString(std::u16string_view section,
                                             std::u16string_view key) const;
    std::u16string readString(std::u16string_view section, std::u16string_view key,
                              std::u16string_view fallback) const;
    // The value as integer text; `fallback` when missing or it does not parse.
    std::int32_t readInteger(std::u16string_view section, std::u16string_view key,
                             std::int32_t fallback) const;
    // An integer: any value but 0 is true; `fallback` when missing or it does not parse.
    bool readBool(std::u16string_view section, std::u16string_view key, bool fallback) const;

    // Sets the key and writes the file at once. A key that already holds exactly `value`
    // needs no write, yet still throws when the file is read-only. A line break in `value` becomes
    // a blank, so that a value stays on its line. Throws IniWriteError when the file cannot be
    // written (a read-only file counts).
    void writeString(std::u16string_view section, std::u16string_view key,
                     std::u16string_view value);
    // Decimal.
    void writeInteger(std::u16string_view section, std::u16string_view key, std::int32_t value);
    // "1" or "0".
    void writeBool(std::u16string_view section, std::u16string_view key, bool value);

    // The bytes the file holds after the last write (or as read).
    std::string bytes() const;

private:
    struct Line {
        enum class Kind { Other, Section, Key };
        std::string raw;  // as on disk, its line break included
        Kind kind = Kind::Other;
        std::u16string name;   // section or key name, without the surrounding blanks
        std::u16string value;  // a key's text after "=", without the surrounding blanks
        bool blank = true;     // nothing but blanks
    };
    // Where a section's lines are: its header and the end of its last non-blank line.
    struct SectionSpan {
        std::size_t header = 0;
        std::size_t end = 0;  // one past its last line (the next header or the end of file)
    };

    std::optional<SectionSpan> findSection(std::u16string_view section) const;
    std::optional<std::size_t> findKey(const SectionSpan& span, std::u16string_view key) const;
    // How the file's bytes stand for its text.
    enum class Form { Ansi, Utf8, Utf16 };

    void parse(std::string_view bytes);
    Line makeLine(std::u16string_view text) const;
    static std::u16string decode(std::string_view raw, Form form);
    static std::string encode(std::u16string_view text, Form form);
    static bool endsWithLineBreak(const std::string& raw, Form form);

    std::string path_;
    std::string mark_;  // byte-order mark as found, kept in front of the lines
    Form form_ = Form::Ansi;
    bool unreadable_ = false;
    std::vector<Line> lines_;
};

}  // namespace dwellmark::core
