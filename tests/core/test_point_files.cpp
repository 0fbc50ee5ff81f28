// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/os/system.h"
#include "core/point_files.h"
#include "core/text.h"
#include "scratch_folder.h"

using namespace dwellmark::core;
namespace fs = std::filesystem;

namespace {

class PointFiles : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_.file(name); }
    void write(const std::string& name, const std::string& bytes) const
    {
        ScratchFolder::write(path(name), bytes);
    }
    std::string read(const std::string& name) const { return ScratchFolder::read(path(name)); }

private:
    ScratchFolder folder_;
};

class AsciiFoldCollation final : public TextCollation {
public:
    int compareIgnoreCase(std::u16string_view a, std::u16string_view b) const override
    {
        return toLower(a).compare(toLower(b));
    }
    std::u16string toLower(std::u16string_view text) const override
    {
        std::u16string out(text);
        for (char16_t& c : out)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        return out;
    }
};

}  // namespace

TEST_F(PointFiles, PointWindowsAreWrittenByDecreasingSeconds)
{
    CountMap points;
    points.set(u"A | a", 0);
    points.set(u"B | b", 57);
    points.set(u"C | c", 12);
    points.set(u"D \u00e9 | d", -3);
    SavePointWindowsToFile(points, path("temppointwindows.txt"));
    // The ANSI code page: UTF-8 on Linux, windows-1252 in the Windows test session.
    const std::string eAcute = os::AnsiIsUtf8() ? "\xC3\xA9" : "\xE9";
    EXPECT_EQ(read("temppointwindows.txt"),
              "B | b\r\n57\r\nC | c\r\n12\r\nA | a\r\n0\r\nD " + eAcute + " | d\r\n-3\r\n");

    CountMap loaded;
    loaded.set(u"stale", 1);
    LoadPointWindowsFromFile(loaded, path("temppointwindows.txt"));
    EXPECT_EQ(loaded.size(), 4u);
    EXPECT_EQ(loaded.valueOr(u"B | b", -1), 57);
    EXPECT_EQ(loaded.valueOr(u"D \u00e9 | d", -1), -3);
    EXPECT_FALSE(loaded.contains(u"stale"));

    SavePointWindowsToFile(CountMap{}, path("empty.txt"));
    EXPECT_EQ(read("empty.txt"), "");
}

TEST_F(PointFiles, EqualSecondsKeepTheirRecordsWhole)
{
    CountMap points;
    for (int i = 0; i < 50; ++i) points.set(u"W" + decimal(i), i % 3);
    const std::vector<std::u16string> lines = PointWindowLines(points);
    ASSERT_EQ(lines.size(), 100u);
    CountMap back;
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        back.set(lines[i], std::stoi(toUtf8(lines[i + 1])));
        if (i > 0) {
            EXPECT_GE(std::stoi(toUtf8(lines[i - 1])), std::stoi(toUtf8(lines[i + 1])));
        }
    }
    EXPECT_EQ(back.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(back.valueOr(u"W" + decimal(i), -1), i % 3);
}

TEST_F(PointFiles, LoadingPointWindowsForgivesBadLines)
{
    const struct {
        const char* bytes;
        std::vector<std::pair<std::u16string, std::int32_t>> expected;
    } cases[] = {
        // An odd last line is dropped.
        {"A\r\n5\r\nB\r\n", {{u"A", 5}}},
        // A value that does not parse gives 0; integer text allows blanks, signs and hex.
        {"A\r\nfive\r\nB\r\n 7\r\nC\r\n$1F\r\nD\r\n7 \r\nE\r\n\r\n",
         {{u"A", 0}, {u"B", 7}, {u"C", 31}, {u"D", 0}, {u"E", 0}}},
        // A key that comes again replaces its value; any line break works.
        {"A\n1\rA\r\n2", {{u"A", 2}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        write("temppointwindows.txt", c.bytes);
        CountMap points;
        LoadPointWindowsFromFile(points, path("temppointwindows.txt"));
        EXPECT_EQ(points.size(), c.expected.size()) << c.bytes;
        for (const auto& [key, value] : c.expected) {
            EXPECT_EQ(points.valueOr(key, -99), value) << c.bytes;
        }
    }
}

TEST_F(PointFiles, MissingFileRaisesAndEmptiesTheMap)
{
    CountMap points;
    points.set(u"A", 1);
    EXPECT_THROW(LoadPointWindowsFromFile(points, path("missing.txt")), FileError);
    EXPECT_TRUE(points.empty());
    EXPECT_THROW(SavePointWindowsToFile(points, path("no/such/folder/file.txt")), FileError);
    const AsciiFoldCollation collation;
    EXPECT_THROW(ReadRuleListFile(path("missing.txt"), collation), FileError);
    EXPECT_THROW(WriteRuleListFile({u"x"}, path("no/such/folder/file.txt"), TextEncoding::Ansi),
                 FileError);
}

TEST_F(PointFiles, RuleListLoadsSortedWithEmptyLinesAndComesBackInItsEncoding)
{
    const AsciiFoldCollation collation;
    const struct {
        std::string bom;
        TextEncoding encoding;
        std::string (*encode)(const std::string&);
    } encodings[] = {
        {"", TextEncoding::Ansi, [](const std::string& s) { return s; }},
        {"\xEF\xBB\xBF", TextEncoding::Utf8Bom, [](const std::string& s) { return s; }},
        {"\xFF\xFE", TextEncoding::Utf16LeBom,
         [](const std::string& s) {
             std::string out;
             for (char c : s) out += {c, '\0'};
             return out;
         }},
        {"\xFE\xFF", TextEncoding::Utf16BeBom,
         [](const std::string& s) {
             std::string out;
             for (char c : s) out += {'\0', c};
             return out;
         }},
    };
    for (const auto& e : encodings) {
        write(
            "windowpoints.txt",
            e.bom + e.encode("5pts 1min pos: b\r\n\r\n10pts 1min pos: A\n-20pts 15min rgx: ^News"));
        const RuleListFile file = ReadRuleListFile(path("windowpoints.txt"), collation);
        EXPECT_EQ(file.encoding, e.encoding);
        const std::vector<std::u16string> sorted = {u"", u"-20pts 15min rgx: ^News",
                                                    u"10pts 1min pos: A", u"5pts 1min pos: b"};
        EXPECT_EQ(file.entries, sorted);

        WriteRuleListFile(file.entries, path("windowpoints.txt"), file.encoding);
        EXPECT_EQ(read("windowpoints.txt"),
                  e.bom + e.encode("\r\n-20pts 15min rgx: ^News\r\n10pts 1min pos: A\r\n5pts "
                                   "1min pos: b\r\n"));
    }
}

TEST_F(PointFiles, RuleListKeepsCharactersAndWritesNothingForNoEntries)
{
    const AsciiFoldCollation collation;
    write("windowpoints.txt",
          "\xEF\xBB\xBF"
          "10pts 1min pos: Caf\xC3\xA9 \xF0\x9F\x98\x80\r\n");
    const RuleListFile file = ReadRuleListFile(path("windowpoints.txt"), collation);
    EXPECT_EQ(file.entries, std::vector<std::u16string>{u"10pts 1min pos: Caf\u00e9 \U0001F600"});

    WriteRuleListFile({}, path("windowpoints.txt"), TextEncoding::Utf8Bom);
    EXPECT_EQ(read("windowpoints.txt"), "");
    const RuleListFile empty = ReadRuleListFile(path("windowpoints.txt"), collation);
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_EQ(empty.encoding, TextEncoding::Ansi);
}
