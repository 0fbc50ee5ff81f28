// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "core/history_file.h"
#include "core/os/system.h"
#include "core/text.h"
#include "core/text_file.h"
#include "core/time_text.h"
#include "core/usage_ledger.h"
#include "scratch_folder.h"

using namespace dwellmark::core;

namespace {

struct Record {
    std::u16string key;
    std::int32_t samples;
    std::u16string lastAccess;
};
using Records = std::vector<Record>;

// Both maps as records in the counts map's order; "-" marks a key without last access.
Records Contents(const CountMap& counts, const TextMap& lastAccess)
{
    Records out;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const auto* last = lastAccess.find(counts.keyAt(i).str());
        out.push_back({std::u16string(counts.keyAt(i)), counts.valueAt(i), last ? *last : u"-"});
    }
    return out;
}

bool operator==(const Record& a, const Record& b)
{
    return a.key == b.key && a.samples == b.samples && a.lastAccess == b.lastAccess;
}

void PrintTo(const Record& r, std::ostream* os)
{
    *os << toUtf8(r.key) << "/" << r.samples << "/" << toUtf8(r.lastAccess);
}

}  // namespace

TEST(SaveToFile, WritesRecordsMostSamplesFirst)
{
    const struct {
        const char* name;
        Records records;  // set in this order; lastAccess "-" means none
        std::string bytes;
    } cases[] = {
        {"empty map: zero bytes", {}, ""},
        {"B, C, A",
         {{u"A", 5, u"10:00"}, {u"B", 40, u"11:00"}, {u"C", 12, u"12:00"}},
         "B\r\n40\r\n11:00\r\nC\r\n12\r\n12:00\r\nA\r\n5\r\n10:00\r\n"},
        {"no last access: empty third line", {{u"A | a", 3, u"-"}}, "A | a\r\n3\r\n\r\n"},
        {"equal counts: the later key first",
         {{u"x", 1, u"-"}, {u"y", 1, u"-"}, {u"z", 2, u"-"}},
         "z\r\n2\r\n\r\ny\r\n1\r\n\r\nx\r\n1\r\n\r\n"},
        {"negative and extreme counts",
         {{u"n", -20, u"-"}, {u"max", 2147483647, u"-"}, {u"min", -2147483647 - 1, u"-"}},
         "max\r\n2147483647\r\n\r\nn\r\n-20\r\n\r\nmin\r\n-2147483648\r\n\r\n"},
        {"UTF-8 without a mark; a lone surrogate becomes U+FFFD",
         {{u"caf\u00E9 \U0001F600 " + std::u16string(1, char16_t(0xD83D)), 1, u"09:00"}},
         "caf\xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBD\r\n1\r\n09:00\r\n"},
        {"line breaks inside a key or text become blanks",
         {{u"two\r\nlines", 1, u"a\nb"}},
         "two  lines\r\n1\r\na b\r\n"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        UsageLedger ledger;
        for (const auto& r : c.records) {
            ledger.dictWindows.set(r.key, r.samples);
            if (r.lastAccess != u"-") ledger.dictWindowsLastAccess.set(r.key, r.lastAccess);
        }
        ledger.dictWindowsLastAccess.set(u"only seen | x", u"08:00");  // not saved
        const auto path = folder.file("windows.txt");
        SaveToFile(ledger.dictWindows, ledger.dictWindowsLastAccess, path);
        // No code page of Windows holds these characters: the file is UTF-8 with its mark
        // there.
        const bool ascii = std::all_of(c.bytes.begin(), c.bytes.end(),
                                       [](char b) { return static_cast<unsigned char>(b) < 0x80; });
        const bool markAdded = !ascii && !os::AnsiIsUtf8();
        EXPECT_EQ(ScratchFolder::read(path), markAdded ? std::string(kUtf8Mark) + c.bytes : c.bytes)
            << c.name;
    }
}

TEST(LoadFromFile, ReadsRecordsByTheFileRules)
{
    const struct {
        const char* name;
        std::string bytes;
        Records records;
    } cases[] = {
        {"zero bytes", "", {}},
        {"CR LF",
         "B\r\n40\r\n11:00\r\nA\r\n5\r\n10:00\r\n",
         {{u"B", 40, u"11:00"}, {u"A", 5, u"10:00"}}},
        {"no final break", "A\r\n5\r\n10:00", {{u"A", 5, u"10:00"}}},
        {"lone CR and lone LF",
         "A\r5\n10:00\rB\n6\n11:00\r",
         {{u"A", 5, u"10:00"}, {u"B", 6, u"11:00"}}},
        {"empty last access", "A\r\n5\r\n\r\n", {{u"A", 5, u""}}},
        {"count lines that do not parse give 1",
         "a\r\nabc\r\n\r\nb\r\n12 \r\n\r\nc\r\n\r\n\r\nd\r\n  12\r\n\r\ne\r\n$1F\r\n\r\n"
         "f\r\n2147483648\r\n\r\ng\r\n\t3\r\n\r\n",
         {{u"a", 1, u""},
          {u"b", 1, u""},
          {u"c", 1, u""},
          {u"d", 12, u""},
          {u"e", 31, u""},
          {u"f", 1, u""},
          {u"g", 1, u""}}},
        {"a repeated key takes the later record",
         "A\r\n5\r\n10:00\r\nB\r\n1\r\n\r\nA\r\n7\r\n11:00\r\n",
         {{u"A", 7, u"11:00"}, {u"B", 1, u""}}},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9\r\n2\r\n09:00\r\n",
         {{u"caf\u00E9", 2, u"09:00"}}},
        {"UTF-16 LE mark",
         std::string("\xFF\xFE"
                     "A\0\r\0\n\0"
                     "3\0\r\0\n\0\r\0\n\0",
                     18),
         {{u"A", 3, u""}}},
        {"UTF-16 BE mark",
         std::string("\xFE\xFF\0A\0\r\0\n\0"
                     "3\0\r\0\n\0\r\0\n",
                     18),
         {{u"A", 3, u""}}},
        // Windows reads them in its code page: windows-1252 in the test session.
        {"bytes that are not UTF-8",
         "caf\xE9\r\n1\r\n\r\n",
         {{os::AnsiIsUtf8() ? u"caf\uFFFD" : u"caf\u00E9", 1, u""}}},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        const auto path = folder.file("windows.txt");
        ScratchFolder::write(path, c.bytes);
        UsageLedger ledger;
        ledger.dictWindows.set(u"stale", 1);  // emptied before loading
        const auto result = LoadFromFile(ledger.dictWindows, ledger.dictWindowsLastAccess, path);
        EXPECT_FALSE(result.invalid) << c.name;
        EXPECT_TRUE(result.message.empty()) << c.name;
        EXPECT_EQ(Contents(ledger.dictWindows, ledger.dictWindowsLastAccess), c.records) << c.name;
        EXPECT_EQ(ledger.dictWindowsLastAccess.size(), c.records.size()) << c.name;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"windows.txt"}) << c.name;
    }
}

TEST(LoadFromFile, WritesAMarkedFileBackWithoutTheMark)
{
    ScratchFolder folder;
    const auto path = folder.file("windows.txt");
    ScratchFolder::write(path,
                         "\xEF\xBB\xBF"
                         "caf\xC3\xA9 | x\r\n2\r\n09:00\r\n");
    UsageLedger ledger;
    LoadFromFile(ledger.dictWindows, ledger.dictWindowsLastAccess, path);
    SaveToFile(ledger.dictWindows, ledger.dictWindowsLastAccess, path);
    // The ANSI code page: UTF-8 on Linux, windows-1252 in the Windows test session.
    const std::string eAcute = os::AnsiIsUtf8() ? "\xC3\xA9" : "\xE9";
    EXPECT_EQ(ScratchFolder::read(path), "caf" + eAcute + " | x\r\n2\r\n09:00\r\n");
}

// A file of the wrong shape used to load as nothing and be overwritten at the next save. It
// is now moved aside first, so the user's history survives for them to mend.
TEST(LoadFromFile, KeepsAnInvalidFileAsideAndSaysWhere)
{
    for (const std::string bytes : {"A\r\n5\r\n", "A\r\n5\r\n10:00\r\nB\r\n"}) {
        ScratchFolder folder;
        const auto path = folder.file("windows.txt");
        ScratchFolder::write(path, bytes);
        UsageLedger ledger;
        const auto result = LoadFromFile(ledger.dictWindows, ledger.dictWindowsLastAccess, path);
        EXPECT_TRUE(result.invalid);
        EXPECT_TRUE(ledger.dictWindows.empty());
        EXPECT_TRUE(ledger.dictWindowsLastAccess.empty());

        const auto names = folder.names();
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind("windows.txt.invalid-", 0), 0u) << names[0];
        EXPECT_EQ(names[0].size(), std::string("windows.txt.invalid-20261215-043000").size());
        EXPECT_EQ(result.keptAs, folder.file(names[0]));
        EXPECT_EQ(result.message,
                  u"Invalid file\n\nIt was kept as \"" + fromUtf8(result.keptAs) + u"\".");
        EXPECT_EQ(ScratchFolder::read(result.keptAs), bytes);

        // The close sequence's save leaves the kept file alone.
        ledger.dictWindows.set(u"New | n", 1);
        SaveToFile(ledger.dictWindows, ledger.dictWindowsLastAccess, path);
        EXPECT_EQ(ScratchFolder::read(result.keptAs), bytes);
        EXPECT_EQ(ScratchFolder::read(path), "New | n\r\n1\r\n\r\n");

        // A second invalid file in the same second gets a name of its own.
        ScratchFolder::write(path, bytes);
        const auto again = LoadFromFile(ledger.dictWindows, ledger.dictWindowsLastAccess, path);
        EXPECT_TRUE(again.invalid);
        EXPECT_FALSE(again.keptAs.empty());
        EXPECT_NE(again.keptAs, result.keptAs);
        EXPECT_EQ(folder.names().size(), 2u);
    }
}

TEST(HistoryFiles, ErrorsNameTheFileAndLeaveTheMapsEmpty)
{
    ScratchFolder folder;
    UsageLedger ledger;
    ledger.dictWindows.set(u"A", 1);
    ledger.dictWindowsLastAccess.set(u"A", u"10:00");
    const auto missing = folder.file("missing.txt");
    try {
        LoadFromFile(ledger.dictWindows, ledger.dictWindowsLastAccess, missing);
        FAIL() << "no error for a missing file";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    EXPECT_TRUE(ledger.dictWindows.empty());
    EXPECT_TRUE(ledger.dictWindowsLastAccess.empty());

    ledger.dictWindows.set(u"A", 1);
    const auto nowhere = folder.file("no-such-folder/windows.txt");
    try {
        SaveToFile(ledger.dictWindows, ledger.dictWindowsLastAccess, nowhere);
        FAIL() << "no error for a missing folder";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + nowhere + "\". No such file or directory");
    }
}

TEST(HistoryFiles, RoundTripThroughSaveAndLoad)
{
    ScratchFolder folder;
    const auto path = folder.file("applications.txt");
    UsageLedger saved;
    for (int i = 0; i < 500; ++i) {
        const auto key = u"app" + decimal(i) + u" /usr/bin/app" + decimal(i);
        saved.dictApplications.set(key, i % 17);
        if (i % 5) saved.dictApplicationsLastAccess.set(key, LastAccessText(i % 24, i % 60));
    }
    SaveToFile(saved.dictApplications, saved.dictApplicationsLastAccess, path);
    UsageLedger loaded;
    LoadFromFile(loaded.dictApplications, loaded.dictApplicationsLastAccess, path);
    ASSERT_EQ(loaded.dictApplications.size(), 500u);
    for (std::size_t i = 0; i < saved.dictApplications.size(); ++i) {
        const std::u16string key(saved.dictApplications.keyAt(i));
        EXPECT_EQ(loaded.dictApplications.valueOr(key, -1), saved.dictApplications.valueAt(i));
        EXPECT_EQ(loaded.dictApplicationsLastAccess.valueOr(key, u"?"),
                  saved.dictApplicationsLastAccess.valueOr(key, u""));
    }
    // Equal counts come back in the reverse of the order they were loaded in.
    const auto first = ScratchFolder::read(path);
    SaveToFile(loaded.dictApplications, loaded.dictApplicationsLastAccess, path);
    const auto second = ScratchFolder::read(path);
    EXPECT_EQ(first.size(), second.size());
    EXPECT_EQ(first.substr(0, 24), "app492 /usr/bin/app492\r\n");
    EXPECT_EQ(second.substr(0, 22), "app16 /usr/bin/app16\r\n");
}
