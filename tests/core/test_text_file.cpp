// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/history_file.h"
#include "core/os/system.h"
#include "core/temporary_files.h"
#include "core/text.h"
#include "core/text_file.h"
#include "scratch_folder.h"
#include "system_support.h"

using namespace dwellmark::core;

namespace {

void writeRaw(const std::string& path, const std::string& bytes)
{
    ScratchFolder::write(path, bytes);
}

std::string readRaw(const std::string& path)
{
    return ScratchFolder::read(path);
}

}  // namespace

TEST(DecodeText, DetectsTheMarkAndDecodesAccordingly)
{
    const struct {
        std::string bytes;
        std::u16string text;
        TextEncoding encoding;
    } cases[] = {
        {"", u"", TextEncoding::Ansi},
        {"plain", u"plain", TextEncoding::Ansi},
        // Unmarked bytes beyond ASCII are UTF-8 where the ANSI code page is (Linux); on Windows
        // they are the code page's, whose own tests read them.
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", u"caf\u00E9 \U0001F600", TextEncoding::Ansi},
        {"\xEF\xBB\xBF", u"", TextEncoding::Utf8Bom},
        {"\xEF\xBB\xBF"
         "caf\xC3\xA9",
         u"caf\u00E9", TextEncoding::Utf8Bom},
        // Only one mark is taken off; a second one is text.
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "a",
         u"\uFEFFa", TextEncoding::Utf8Bom},
        {std::string("\xFF\xFE"
                     "A\0\xE9\0=\xD8\0\xDE",
                     10),
         u"A\u00E9\U0001F600", TextEncoding::Utf16LeBom},
        {std::string("\xFE\xFF\0A\0\xE9\xD8=\xDE\0", 10), u"A\u00E9\U0001F600",
         TextEncoding::Utf16BeBom},
        // Half a code unit at the end stands for one bad sequence.
        {std::string("\xFF\xFE"
                     "A\0B",
                     5),
         u"A\uFFFD", TextEncoding::Utf16LeBom},
        // A mark cut short is no mark: the bytes are ill-formed UTF-8.
        {"\xEF\xBB", u"\uFFFD", TextEncoding::Ansi},
        {"\xFF", u"\uFFFD", TextEncoding::Ansi},
    };
    for (const auto& c : cases) {
        const bool ascii = std::all_of(c.bytes.begin(), c.bytes.end(),
                                       [](char b) { return static_cast<unsigned char>(b) < 0x80; });
        if (c.encoding == TextEncoding::Ansi && !ascii && !os::AnsiIsUtf8()) continue;
        const auto decoded = DecodeText(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.bytes;
        EXPECT_EQ(decoded.encoding, c.encoding) << c.bytes;
    }
}

TEST(DecodeText, GivesOneReplacementPerBadUtf8Sequence)
{
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"a\x80z", u"a\uFFFDz"},                  // stray continuation byte
        {"a\xC3z", u"a\uFFFDz"},                  // lead byte without its continuation
        {"a\xE2\x82z", u"a\uFFFDz"},              // truncated three-byte sequence: one
        {"a\xF0\x9F\x98z", u"a\uFFFDz"},          // truncated four-byte sequence: one
        {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong form: two bad bytes
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        {"\xF5\x80", u"\uFFFD\uFFFD"},            // beyond U+10FFFF
        {"\xE9t\xE9", u"\uFFFDt\uFFFD"},          // a Windows-1252 file read as UTF-8
        {"\xE2\x82\xAC\x80", u"\u20AC\uFFFD"},
    };
    // Unmarked bytes are UTF-8 only where the ANSI code page is; the mark makes them so
    // everywhere.
    const std::string mark = os::AnsiIsUtf8() ? "" : std::string(kUtf8Mark);
    for (const auto& c : cases) EXPECT_EQ(DecodeText(mark + c.bytes).text, c.text) << c.bytes;
}

TEST(SplitLines, BreaksAtEveryKindOfLineEnd)
{
    const struct {
        std::u16string text;
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"", {}},
        {u"a", {u"a"}},
        {u"a\r\n", {u"a"}},
        {u"a\r", {u"a"}},
        {u"a\n", {u"a"}},
        {u"a\r\nb", {u"a", u"b"}},
        {u"a\rb\nc\r\nd", {u"a", u"b", u"c", u"d"}},
        {u"\r\n", {u""}},
        {u"\r\n\r\n", {u"", u""}},
        {u"a\r\n\r\nb\r\n", {u"a", u"", u"b"}},
        {u"a\n\rb", {u"a", u"", u"b"}},  // LF then CR are two breaks
        {u"a\r\r\n", {u"a", u""}},
        {u"\na", {u"", u"a"}},
        {u"a\r\n\r\n\r\n", {u"a", u"", u""}},  // only the very last break starts no line
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLines(c.text), c.lines) << toUtf8(c.text);
        const auto views = SplitLineViews(c.text);
        EXPECT_EQ(std::vector<std::u16string>(views.begin(), views.end()), c.lines);
    }
}

TEST(TextLineReader, GivesTheLinesOfTheWholeDecodedText)
{
    // Whatever the marks, breaks and bad sequences, reading a line at a time must give what
    // decoding the whole file and splitting it gives.
    const std::string cases[] = {
        "",
        "a",
        "a\r\nb\r\n",
        "a\rb\nc\r\nd",
        "\r\n\r\n",
        "a\n\rb\r\r\n",
        "caf\xC3\xA9\r\n12\r\n",
        "a\xE2\x82\r\nb\xF0\x9F\x98\nc\xC3",  // sequences cut by a break or the end
        "\x80\r\n\xED\xA0\x80\r\xE2\x82\xAC",
        "\xEF\xBB\xBF\xEF\xBB\xBFkey\r\n1\r\n\r\n",  // a mark, then a marked key
        "\xEF\xBB\xBF",
        std::string("\xFF\xFEk\0\r\0\n\0\xE9\0\r\0", 12),
        std::string("\xFE\xFF\0k\0\n\0\n\x4E", 9),  // odd byte at the end
    };
    const auto linesOf = [](TextLineReader& reader) {
        std::vector<std::u16string> lines;
        for (std::u16string_view line; reader.next(line);) lines.emplace_back(line);
        return lines;
    };
    ScratchFolder folder;
    const std::string path = folder.file("lines.txt");
    for (const auto& bytes : cases) {
        const std::vector<std::u16string> expected = SplitLines(DecodeText(bytes).text);
        TextLineReader whole(bytes);
        EXPECT_EQ(linesOf(whole), expected) << bytes;
        // Read from the file in blocks that cut marks, CR LF pairs and sequences anywhere.
        ScratchFolder::write(path, bytes);
        for (const std::size_t block : {1, 2, 3, 5, 64}) {
            DataFileReader file(path);
            TextLineReader inBlocks(file, block);
            EXPECT_EQ(linesOf(inBlocks), expected) << bytes << " in blocks of " << block;
        }
    }
}

TEST(EncodeLines, EndsEveryLineWithCrLfInTheChosenEncoding)
{
    const std::vector<std::u16string> lines = {u"A\u00E9", u""};
    const struct {
        TextEncoding encoding;
        std::string bytes;
    } cases[] = {
        {TextEncoding::Ansi, "A\xC3\xA9\r\n\r\n"},
        {TextEncoding::Utf8Bom,
         "\xEF\xBB\xBF"
         "A\xC3\xA9\r\n\r\n"},
        {TextEncoding::Utf16LeBom, std::string("\xFF\xFE"
                                               "A\0\xE9\0\r\0\n\0\r\0\n\0",
                                               14)},
        {TextEncoding::Utf16BeBom, std::string("\xFE\xFF\0A\0\xE9\0\r\0\n\0\r\0\n", 14)},
    };
    for (const auto& c : cases) {
        // The ANSI form is UTF-8 on Linux; the Windows code pages have tests of their own.
        const bool exact = c.encoding != TextEncoding::Ansi || os::AnsiIsUtf8();
        const std::string bytes = exact ? c.bytes : EncodeLines(lines, c.encoding);
        EXPECT_EQ(EncodeLines(lines, c.encoding), bytes) << int(c.encoding);
        EXPECT_EQ(EncodeLines({}, c.encoding), "") << int(c.encoding);
        // What is written reads back as the same lines and the same encoding.
        const auto decoded = DecodeText(bytes);
        EXPECT_EQ(SplitLines(decoded.text), lines);
        EXPECT_EQ(decoded.encoding, c.encoding);
    }
}

TEST(EncodeText, WritesLoneSurrogatesAsReplacementInUtf8Only)
{
    const std::u16string text = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
    // No code page of Windows holds either text: they go to UTF-8 with its mark there.
    const std::string mark = os::AnsiIsUtf8() ? "" : std::string(kUtf8Mark);
    EXPECT_EQ(EncodeText(text, TextEncoding::Ansi), mark +
                                                        "a\xEF\xBF\xBD"
                                                        "b\xEF\xBF\xBD");
    EXPECT_EQ(EncodeText(text, TextEncoding::Utf8Bom),
              "\xEF\xBB\xBF"
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    // UTF-16 can hold them, so they go out as they are.
    EXPECT_EQ(DecodeText(EncodeText(text, TextEncoding::Utf16LeBom)).text, text);
    EXPECT_EQ(DecodeText(EncodeText(text, TextEncoding::Utf16BeBom)).text, text);
    // A proper pair stays one character.
    EXPECT_EQ(EncodeText(u"\U0001F600", TextEncoding::Ansi), mark + "\xF0\x9F\x98\x80");
}

TEST(TextFiles, ReadBackWhatWasWritten)
{
    ScratchFolder folder;
    const auto path = folder.file("lines.txt");
    EXPECT_FALSE(FileExists(path));
    WriteFileAtomically(path, EncodeLines({u"one", u"", u"thr\u00EAe"}, TextEncoding::Utf16LeBom));
    EXPECT_TRUE(FileExists(path));
    TextEncoding encoding = TextEncoding::Ansi;
    EXPECT_EQ(ReadTextLines(path, &encoding),
              (std::vector<std::u16string>{u"one", u"", u"thr\u00EAe"}));
    EXPECT_EQ(encoding, TextEncoding::Utf16LeBom);

    WriteFileAtomically(path, "");
    EXPECT_EQ(readRaw(path), "");
    EXPECT_TRUE(ReadTextLines(path).empty());
    EXPECT_EQ(folder.names(), std::vector<std::string>{"lines.txt"});  // no temporary left over
    EXPECT_FALSE(FileExists(folder.file("")));                         // a folder is no file
}

#ifndef _WIN32
TEST(TextFiles, ReplacingAFileKeepsItsPermissions)
{
    ScratchFolder folder;
    const auto path = folder.file("kept.txt");
    writeRaw(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    WriteFileAtomically(path, "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(readRaw(path), "new");
}
#else
// Windows has no permission bits; what the user chose there is whether the file is hidden.
TEST(TextFiles, ReplacingAFileKeepsItsAttributes)
{
    ScratchFolder folder;
    const auto path = folder.file("kept.txt");
    writeRaw(path, "old");
    const std::wstring wide = ScratchFolder::native(path).wstring();
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN));
    WriteFileAtomically(path, "new");
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(readRaw(path), "new");
}
#endif

TEST(TextFiles, ReadErrorsNameTheFileAndTheReason)
{
    ScratchFolder folder;
    const auto missing = folder.file("missing.txt");
    try {
        ReadFileBytes(missing);
        FAIL() << "no error for a missing file";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + missing + "\". No such file or directory");
    }
    // A folder opens but cannot be read.
    const auto dir = folder.file("");
    EXPECT_THROW(ReadTextLines(dir), FileError);
}

#ifndef _WIN32
// A write that fails half-way (the file size limit stops it, which root cannot bypass for its
// own process) leaves the old file whole and no temporary behind.
TEST(TextFiles, AFailedWriteLeavesTheOldFileWhole)
{
    ScratchFolder folder;
    const auto path = folder.file("windows.txt");
    const std::string old = "A | a\r\n5\r\n10:00\r\n";
    writeRaw(path, old);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        WriteFileAtomically(path, std::string(4096, 'x'));
    } catch (const FileError& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(message, "Cannot write file \"" + path + "\". File too large");
    EXPECT_EQ(readRaw(path), old);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"windows.txt"});
}
#else
// Windows has no file size limit to stop a write half-way; what fails there is the replace
// itself when another program holds the old file without sharing it (a virus scanner, a
// backup). The old file stays whole and no temporary is left behind.
TEST(TextFiles, AFailedReplaceLeavesTheOldFileWhole)
{
    ScratchFolder folder;
    const auto path = folder.file("windows.txt");
    const std::string old = "A | a\r\n5\r\n10:00\r\n";
    writeRaw(path, old);
    std::string message;
    {
        const HeldWithoutSharing held(path);
        ASSERT_TRUE(held.isOpen());
        try {
            WriteFileAtomically(path, std::string(4096, 'x'));
        } catch (const FileError& e) {
            message = e.what();
        }
    }
    // Held past the retries of a brief scanner's lock: said as what it is.
    EXPECT_EQ(message, "Cannot write file \"" + path + "\". It is in use by another program");
    EXPECT_EQ(readRaw(path), old);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"windows.txt"});
}
#endif

// A folder whose name the ANSI code page may not hold: every file operation of the core takes
// and gives such paths whole (Windows needs the wide functions for this).
TEST(TextFiles, NonAsciiPathsWorkForEveryFileOperation)
{
    ScratchFolder folder;
    const std::string sounds = folder.file("Kl\u00E4nge \u65E5\u672C");
    ASSERT_TRUE(std::filesystem::create_directory(ScratchFolder::native(sounds)));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"Kl\u00E4nge \u65E5\u672C"});
    const std::string path = sounds + "/windows.txt";

    CountMap counts;
    counts.set(u"Kl\u00E4nge | player", 4);
    TextMap lastAccess;
    SaveToFile(counts, lastAccess, path);
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(std::filesystem::is_regular_file(ScratchFolder::native(path)));
    EXPECT_EQ(ReadFileBytes(path), ScratchFolder::read(path));
    CountMap loaded;
    TextMap loadedAccess;
    EXPECT_FALSE(LoadFromFile(loaded, loadedAccess, path).invalid);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(std::u16string(loaded.keyAt(0)), u"Kl\u00E4nge | player");

    // An invalid history is kept aside beside it, under its own non-ASCII folder.
    writeRaw(path, "one line only\r\n");
    const auto result = LoadFromFile(loaded, loadedAccess, path);
    EXPECT_TRUE(result.invalid);
    ASSERT_FALSE(result.keptAs.empty()) << toUtf8(result.message);
    EXPECT_EQ(ScratchFolder::read(result.keptAs), "one line only\r\n");
    EXPECT_FALSE(FileExists(path));

    // A leftover temporary file there is found and removed.
    const std::string leftover = "windows.txt.~tmp" + std::to_string(EndedProcessId()) + "-0";
    writeRaw(sounds + "/" + leftover, "x");
    EXPECT_EQ(RemoveLeftoverTemporaryFiles(sounds + "/", {"windows.txt"}),
              std::vector<std::string>{sounds + "/" + leftover});
}

TEST(TextFiles, CreateAndRenameFailuresRaiseFileError)
{
    ScratchFolder folder;
    // The folder part is a plain file: nothing can be created in it, not even by root.
    const auto notAFolder = folder.file("plain");
    writeRaw(notAFolder, "x");
    const auto inside = notAFolder + "/windows.txt";
    try {
        WriteFileAtomically(inside, "data");
        FAIL() << "no error for a file inside a file";
    } catch (const FileError& e) {
#ifdef _WIN32
        // Windows tells a file in the path from a missing folder no better.
        const std::string reason = "No such file or directory";
#else
        const std::string reason = "Not a directory";
#endif
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + inside + "\". " + reason);
    }

    // A non-empty folder standing where the file should go cannot be renamed over.
    const auto occupied = folder.file("occupied");
    ASSERT_TRUE(std::filesystem::create_directory(ScratchFolder::native(occupied)));
    writeRaw(occupied + "/keep", "keep");
    EXPECT_THROW(WriteFileAtomically(occupied, "data"), FileError);
    EXPECT_EQ(readRaw(occupied + "/keep"), "keep");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"occupied", "plain"}));
}
