// SPDX-License-Identifier: GPL-3.0-or-later
// Data files that someone or something else made: keys that look like marks, files cut at an
// odd byte, FIFOs and devices where a file should be, huge files, read-only files and the
// temporary files of a save that was killed. Every reproducer a fuzzer or an attack found is a
// row of one of these tables.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <thread>
#include <vector>

#include "core/history_file.h"
#include "core/ini_file.h"
#include "core/os/system.h"
#include "core/point_files.h"
#include "core/point_rule.h"
#include "core/temporary_files.h"
#include "core/text.h"
#include "core/text_file.h"
#include "scratch_folder.h"
#include "system_support.h"

using namespace dwellmark::core;

namespace {

std::string fromHex(std::string_view hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

std::string utf16le(std::u16string_view text)
{
    return EncodeText(text, TextEncoding::Utf16LeBom);
}

using Counts = std::map<std::u16string, std::int32_t>;
using Texts = std::map<std::u16string, std::u16string>;

Counts countsOf(const CountMap& map)
{
    Counts out;
    for (std::size_t i = 0; i < map.size(); ++i) out[std::u16string(map.keyAt(i))] = map.valueAt(i);
    return out;
}

Texts textsOf(const CountMap& counts, const TextMap& texts)
{
    Texts out;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const auto* text = texts.find(counts.keyAt(i).str());
        out[std::u16string(counts.keyAt(i))] = text ? *text : u"-";
    }
    return out;
}

class AsIsCollation final : public TextCollation {
public:
    int compareIgnoreCase(std::u16string_view a, std::u16string_view b) const override
    {
        return a.compare(b);
    }
    std::u16string toLower(std::u16string_view text) const override { return std::u16string(text); }
};

// Runs `read` on another thread and gives it two seconds. A read that blocks (as an open of a
// FIFO with no writer does) is freed by `unblock` (opening the FIFO's other end, closing the
// pipe's server end), so that the test fails instead of hanging. True when `read` ended on its
// own.
bool endsPromptly(const std::function<void()>& unblock, const std::function<void()>& read)
{
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::seconds(2)) == std::future_status::ready) {
        done.get();
        return true;
    }
    unblock();
    done.wait();
    return false;
}

struct NonRegularCase {
    const char* name;
    std::string path;
    std::string kind;  // in the words of the message
};

// Every reader reports each path at once, naming the file; no save replaces it.
void expectRefusedAtOnce(const std::vector<NonRegularCase>& cases,
                         const std::function<void()>& unblock)
{
    const std::string notRegular = ", not a regular file";
    for (const auto& c : cases) {
        const std::string opening = "Cannot open file \"" + c.path + "\". It is " + c.kind;
        const std::function<void()> readers[] = {
            [&] {
                CountMap counts;
                TextMap lastAccess;
                LoadFromFile(counts, lastAccess, c.path);
            },
            [&] {
                CountMap points;
                LoadPointWindowsFromFile(points, c.path);
            },
            [&] { ReadRuleListFile(c.path, AsIsCollation()); },
        };
        for (const auto& read : readers) {
            std::string message;
            const bool prompt = endsPromptly(unblock, [&] {
                try {
                    read();
                } catch (const FileError& e) {
                    message = e.what();
                }
            });
            EXPECT_TRUE(prompt) << c.name << ": the read blocked";
            EXPECT_EQ(message, opening + notRegular) << c.name;
        }
        // The settings file reads as empty and is never written.
        bool settingsPrompt = endsPromptly(unblock, [&] {
            IniFile ini(c.path);
            EXPECT_EQ(ini.readString(u"MainSettings", u"SortBy"), std::nullopt);
            EXPECT_THROW(ini.writeInteger(u"MainSettings", u"SortBy", 2), IniWriteError);
        });
        EXPECT_TRUE(settingsPrompt) << c.name << ": the settings file blocked";

        try {
            WriteFileAtomically(c.path, "data");
            ADD_FAILURE() << c.name << ": replaced";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot write file \"" + c.path + "\". It is " + c.kind + notRegular);
        }
    }
}

}  // namespace

// Save then load gives back every key and count, whatever the key's text, and a file that
// went through a save and a load is written again byte for byte.
TEST(HostileFiles, HistoryKeysSurviveSaveAndLoad)
{
    const struct {
        const char* name;
        std::string bytes;  // a windows.txt as found
        Counts counts;      // what it loads as
    } cases[] = {
        {"U+FEFF at the start of the key with most samples (found by the round-trip fuzzer)",
         fromHex("506c61696e0d0a310d0a0d0aefbbbf456469746f720d0a35300d0a30393a30300d0a456469746f"
                 "720d0a330d0a31303a30300d0a"),
         {{u"Plain", 1}, {u"\uFEFFEditor", 50}, {u"Editor", 3}}},
        {"two marks: a marked file whose first key starts with U+FEFF",
         "\xEF\xBB\xBF\xEF\xBB\xBFx\r\n9\r\n\r\nx\r\n2\r\n\r\n",
         {{u"\uFEFFx", 9}, {u"x", 2}}},
        {"U+FEFF alone as a key",
         "\xEF\xBB\xBF\xEF\xBB\xBF\r\n4\r\n\r\n\r\n3\r\n\r\n",
         {{u"\uFEFF", 4}, {u"", 3}}},
        {"U+FEFF inside a key is only a character",
         "a\xEF\xBB\xBF | b\r\n2\r\n\r\n",
         {{u"a\uFEFF | b", 2}}},
        {"UTF-16 LE file whose first key starts with U+FEFF",
         utf16le(u"\uFEFFk\r\n7\r\n09:00\r\nk\r\n1\r\n\r\n"),
         {{u"\uFEFFk", 7}, {u"k", 1}}},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        const auto path = folder.file("windows.txt");
        // Unmarked bytes beyond ASCII are UTF-8 only where the ANSI code page is (Linux); on
        // Windows the same file carries the mark.
        const bool ascii = std::all_of(c.bytes.begin(), c.bytes.end(),
                                       [](char b) { return static_cast<unsigned char>(b) < 0x80; });
        const bool marked = c.bytes.rfind(kUtf8Mark, 0) == 0 || c.bytes.rfind("\xFF\xFE", 0) == 0;
        const bool addMark = !ascii && !marked && !os::AnsiIsUtf8();
        ScratchFolder::write(path, addMark ? std::string(kUtf8Mark) + c.bytes : c.bytes);
        CountMap counts;
        TextMap lastAccess;
        ASSERT_FALSE(LoadFromFile(counts, lastAccess, path).invalid) << c.name;
        EXPECT_EQ(countsOf(counts), c.counts) << c.name;
        const Texts texts = textsOf(counts, lastAccess);

        SaveToFile(counts, lastAccess, path);
        const std::string saved = ScratchFolder::read(path);
        CountMap countsBack;
        TextMap lastAccessBack;
        LoadFromFile(countsBack, lastAccessBack, path);
        EXPECT_EQ(countsOf(countsBack), c.counts) << c.name;
        EXPECT_EQ(textsOf(countsBack, lastAccessBack), texts) << c.name;
        SaveToFile(countsBack, lastAccessBack, path);
        EXPECT_EQ(ScratchFolder::read(path), saved) << c.name;
    }
}

// Only a file whose first key starts with U+FEFF gets the mark; every other one is written in
// the ANSI code page without one, as before. (No code page of Windows holds U+FEFF: there any
// such key makes the whole file UTF-8 with its mark.)
TEST(HostileFiles, OnlyAFirstKeyWithU_FEFFMarksTheFile)
{
    const struct {
        const char* name;
        Counts counts;
        std::string bytes;
    } cases[] = {
        {"first key",
         {{u"\uFEFFa", 2}, {u"b", 1}},
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "a\r\n2\r\n\r\nb\r\n1\r\n\r\n"},
        {"second key",
         {{u"a", 2}, {u"\uFEFFb", 1}},
         "a\r\n2\r\n\r\n\xEF\xBB\xBF"
         "b\r\n1\r\n\r\n"},
        {"no such key", {{u"a", 2}}, "a\r\n2\r\n\r\n"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        CountMap counts;
        for (const auto& [key, value] : c.counts) counts.set(key, value);
        SaveToFile(counts, TextMap(), folder.file("windows.txt"));
        const bool holdsMarkCharacter = std::any_of(
            c.counts.begin(), c.counts.end(),
            [](const auto& e) { return e.first.find(u'\uFEFF') != std::u16string::npos; });
        const bool markAdded =
            holdsMarkCharacter && !os::AnsiIsUtf8() && c.bytes.rfind(kUtf8Mark, 0) != 0;
        EXPECT_EQ(ScratchFolder::read(folder.file("windows.txt")),
                  markAdded ? std::string(kUtf8Mark) + c.bytes : c.bytes)
            << c.name;
        SavePointWindowsToFile(counts, folder.file("temppointwindows.txt"));
        CountMap back;
        LoadPointWindowsFromFile(back, folder.file("temppointwindows.txt"));
        EXPECT_EQ(countsOf(back), c.counts) << c.name;
    }
}

TEST(HostileFiles, RuleListKeepsAnEntryThatStartsWithU_FEFF)
{
    const AsIsCollation collation;
    const struct {
        const char* name;
        std::vector<std::u16string> entries;  // in the order they are written
        TextEncoding encoding;
    } cases[] = {
        {"ANSI file, first entry with U+FEFF",
         {u"\uFEFFEditor|5|1", u"Plain|1|1"},
         TextEncoding::Ansi},
        {"UTF-8 file with a mark, first entry with U+FEFF",
         {u"\uFEFFEditor|5|1", u"Plain|1|1"},
         TextEncoding::Utf8Bom},
        {"UTF-16 LE file, first entry with U+FEFF", {u"\uFEFFx|1|1"}, TextEncoding::Utf16LeBom},
        {"UTF-16 BE file, first entry with U+FEFF", {u"\uFEFFx|1|1"}, TextEncoding::Utf16BeBom},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        const auto path = folder.file("windowpoints.txt");
        WriteRuleListFile(c.entries, path, c.encoding);
        const RuleListFile back = ReadRuleListFile(path, collation);
        EXPECT_EQ(back.entries, SortRuleEntries(c.entries, collation)) << c.name;
        // And the next save writes the same file again.
        const std::string first = ScratchFolder::read(path);
        WriteRuleListFile(back.entries, path, back.encoding);
        const RuleListFile again = ReadRuleListFile(path, collation);
        EXPECT_EQ(again.entries, back.entries) << c.name;
        EXPECT_EQ(again.encoding, back.encoding) << c.name;
    }
}

// A UTF-16 LE settings file cut at an odd byte: what is written reads back, and writing the
// same values again does not make the file grow.
TEST(HostileFiles, OddUtf16SettingsFileStaysReadable)
{
    const struct {
        const char* name;
        std::string bytes;
        std::int32_t minuteToPlay;  // as it reads back; 0 for none
    } cases[] = {
        {"stray byte after a line without a break (found by fault injection)",
         utf16le(u"[MainSettings]\r\nMinuteToPlay=42\r\nA") + "X", 42},
        {"stray byte after the last line break",
         utf16le(u"[MainSettings]\r\nMinuteToPlay=42\r\n") + "X", 42},
        {"stray byte alone after the mark", "\xFF\xFEX", 0},
        {"stray byte in a key line", utf16le(u"[MainSettings]\r\nSortBy=1") + "\x32", 0},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        const auto path = folder.file("dwellmark.ini");
        ScratchFolder::write(path, c.bytes);
        {
            IniFile ini(path);
            ini.writeInteger(u"MainSettings", u"SortBy", 2);
            ini.writeInteger(u"Points", u"TotalPoints", -7);
        }
        const std::string written = ScratchFolder::read(path);
        EXPECT_EQ(written.size() % 2, 0u) << c.name;
        const IniFile back(path);
        EXPECT_EQ(back.readInteger(u"MainSettings", u"SortBy", 0), 2) << c.name;
        EXPECT_EQ(back.readInteger(u"Points", u"TotalPoints", 0), -7) << c.name;
        EXPECT_EQ(back.readInteger(u"MainSettings", u"MinuteToPlay", 0), c.minuteToPlay) << c.name;
        // A second close with the same values changes nothing.
        {
            IniFile ini(path);
            ini.writeInteger(u"MainSettings", u"SortBy", 2);
            ini.writeInteger(u"Points", u"TotalPoints", -7);
        }
        EXPECT_EQ(ScratchFolder::read(path), written) << c.name;
    }
}

// A FIFO, a socket, a device (also through a link) or a folder where a data file should be is
// never opened for a blocking read: every reader reports it at once, naming the file, and no
// save replaces it.
#ifndef _WIN32
TEST(HostileFiles, NonRegularDataFilesAreRefusedAtOnce)
{
    ScratchFolder folder;
    const auto fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const auto socketPath = folder.file("socket");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const auto zeroLink = folder.file("zero");
    ASSERT_EQ(::symlink("/dev/zero", zeroLink.c_str()), 0);
    const auto dir = folder.file("dir");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);

    expectRefusedAtOnce(
        {
            {"FIFO", fifo, "a FIFO"},
            {"socket", socketPath, "a socket"},
            {"/dev/zero through a link", zeroLink, "a character device"},
            {"folder", dir, "a folder"},
        },
        [&] {
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        });
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(zeroLink.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"dir", "fifo", "socket", "zero"}));
    ::close(sock);
}
#else
// Windows has no FIFOs, sockets in the file system or device files; its counterparts are a
// named pipe, the NUL device and a folder.
TEST(HostileFiles, NonRegularDataFilesAreRefusedAtOnce)
{
    ScratchFolder folder;
    PipeServer pipe;
    ASSERT_TRUE(pipe.isOpen());
    const auto dir = folder.file("dir");
    ASSERT_TRUE(std::filesystem::create_directory(ScratchFolder::native(dir)));

    expectRefusedAtOnce(
        {
            {"named pipe", pipe.path(), "a FIFO"},
            {"NUL device", "NUL", "a character device"},
            {"folder", dir, "a folder"},
        },
        [&] { pipe.close(); });
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"dir"}));
}
#endif

// A file larger than any history could be is refused before it is read, with its name, its
// size and why; one at the bound is still read.
TEST(HostileFiles, HugeDataFilesAreRefusedWithAReason)
{
    ScratchFolder folder;
    const auto huge = folder.file("windows.txt");
    const auto limit = static_cast<std::uintmax_t>(kMaxDataFileBytes);
    ScratchFolder::write(huge, "");
    // Sparse where the file system can: takes no room on disk.
    std::filesystem::resize_file(ScratchFolder::native(huge), limit + 1);
    CountMap counts;
    TextMap lastAccess;
    try {
        LoadFromFile(counts, lastAccess, huge);
        FAIL() << "a huge file was read";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read file \"" + huge + "\". It holds " +
                                             std::to_string(limit + 1) +
                                             " bytes or more, over the limit of 512 MiB for a "
                                             "data file, far beyond any real history");
    }
    EXPECT_TRUE(counts.empty());
    EXPECT_EQ(std::filesystem::file_size(ScratchFolder::native(huge)),
              limit + 1);  // kept as it was
}

// A history or point file without any write permission is not replaced, also for root; the
// save says which file and why.
TEST(HostileFiles, ReadOnlyDataFilesAreNotReplaced)
{
    ScratchFolder folder;
    CountMap counts;
    counts.set(u"new | key", 9);
    TextMap lastAccess;
    const struct {
        const char* name;
        std::function<void(const std::string&)> save;
    } cases[] = {
        {"windows.txt", [&](const std::string& p) { SaveToFile(counts, lastAccess, p); }},
        {"temppointwindows.txt", [&](const std::string& p) { SavePointWindowsToFile(counts, p); }},
        {"windowpoints.txt",
         [&](const std::string& p) { WriteRuleListFile({u"x|1|1"}, p, TextEncoding::Ansi); }},
    };
    for (const auto& c : cases) {
        const auto path = folder.file(c.name);
        ScratchFolder::write(path, "old\r\n");
        ScratchFolder::setPermissions(path, 0444);
        try {
            c.save(path);
            ADD_FAILURE() << c.name << ": replaced";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot write file \"" + path + "\". Permission denied");
        }
        EXPECT_EQ(ScratchFolder::read(path), "old\r\n") << c.name;
        // Writable again, it is replaced as usual.
        ScratchFolder::setPermissions(path, 0644);
        c.save(path);
        EXPECT_NE(ScratchFolder::read(path), "old\r\n") << c.name;
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"temppointwindows.txt", "windowpoints.txt",
                                                        "windows.txt"}));
}

// Only the program's own temporary names beside its own files, only of processes that are
// gone, and only regular files are removed.
TEST(HostileFiles, LeftoverTemporaryFilesOfEndedSavesAreRemoved)
{
    const std::string gone = std::to_string(EndedProcessId());
    const RunningProcess running;
    const std::string alive = std::to_string(running.id());
    const std::string self = std::to_string(ThisProcessId());

    ScratchFolder folder;
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {"windows.txt.~tmp" + gone + "-0", true},
        {"applications.txt.~tmp" + gone + "-17", true},
        {"dwellmark.ini.~tmp" + gone + "-3", true},
        {"windows.txt.~tmp" + self + "-2", true},    // this process has saved nothing yet
        {"windows.txt.~tmp" + alive + "-0", false},  // a running program may be saving
        {"windows.txt", false},
        {"other.txt.~tmp" + gone + "-0", false},  // not beside one of our files
        {"windows.txt.~tmp" + gone, false},
        {"windows.txt.~tmp" + gone + "-", false},
        {"windows.txt.~tmp" + gone + "-1x", false},
        {"windows.txt.~tmp-" + gone + "-1", false},
        {"windows.txt.~tmp0" + gone + "-1", false},
        {"windows.txt.~tmpabc-1", false},
        {"windows.txt.tmp" + gone + "-1", false},
    };
    for (const auto& c : cases) ScratchFolder::write(folder.file(c.name), "x");
    std::vector<std::string> expectKept;
#ifndef _WIN32
    // A link is no file of ours, whatever its name. (Making one on Windows takes a privilege
    // that users do not have.)
    const std::string linkName = "temppointwindows.txt.~tmp" + gone + "-1";
    ASSERT_EQ(::symlink(folder.file("windows.txt").c_str(), folder.file(linkName).c_str()), 0);
    expectKept.push_back(linkName);
#endif

    const auto removed = RemoveLeftoverTemporaryFiles(
        folder.file(""), {"windows.txt", "applications.txt", "temppointwindows.txt",
                          "windowpoints.txt", "dwellmark.ini"});
    std::vector<std::string> expectRemoved;
    for (const auto& c : cases) (c.removed ? expectRemoved : expectKept).push_back(c.name);
    std::sort(expectKept.begin(), expectKept.end());
    std::vector<std::string> removedNames;
    for (const auto& path : removed) removedNames.push_back(path.substr(folder.file("").size()));
    std::sort(expectRemoved.begin(), expectRemoved.end());
    EXPECT_EQ(removedNames, expectRemoved);
    EXPECT_EQ(folder.names(), expectKept);
}
