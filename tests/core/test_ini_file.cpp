// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/ini_file.h"
#include "core/text.h"
#include "scratch_folder.h"
#include "system_support.h"

using namespace dwellmark::core;

namespace {

std::string readAll(const std::string& path)
{
    return ScratchFolder::read(path);
}

void writeAll(const std::string& path, const std::string& bytes)
{
    ScratchFolder::write(path, bytes);
}

std::string utf16le(std::u16string_view text)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

}  // namespace

TEST(IniFile, ReadsValuesTheWayWindowsProfilesDo)
{
    const std::string longValue(3000, 'a');
    const std::string exactValue(2047, 'b');
    const struct {
        const char* what;
        std::string bytes;
        std::u16string section, key;
        std::optional<std::u16string> expected;
    } cases[] = {
        {"names ignore case", "[mainsettings]\r\nMINIMIZETOTRAY=0\r\n", u"MainSettings",
         u"MinimizeToTray", u"0"},
        {"first of duplicate keys", "[S]\r\nK=first\r\nk=second\r\n", u"S", u"K", u"first"},
        {"first of duplicate sections", "[S]\r\nA=1\r\n[s]\r\nA=2\r\nB=3\r\n", u"S", u"A", u"1"},
        {"keys of a later duplicate section are not seen", "[S]\r\nA=1\r\n[S]\r\nB=3\r\n", u"S",
         u"B", std::nullopt},
        {"double quotes removed", "[S]\r\nK=\"a b\"\r\n", u"S", u"K", u"a b"},
        {"single quotes removed", "[S]\r\nK='a b'\r\n", u"S", u"K", u"a b"},
        {"one pair only", "[S]\r\nK=\"\"x\"\"\r\n", u"S", u"K", u"\"x\""},
        {"unmatched quotes stay", "[S]\r\nK=\"a'\r\n", u"S", u"K", u"\"a'"},
        {"a lone quote stays", "[S]\r\nK=\"\r\n", u"S", u"K", u"\""},
        {"quoted empty", "[S]\r\nK=\"\"\r\n", u"S", u"K", u""},
        {"blanks around name and value", "[ S ]\r\n  K \t=  v w \t\r\n", u"S", u"K", u"v w"},
        {"empty value is present", "[S]\r\nK=\r\n", u"S", u"K", u""},
        {"value keeps its own equals signs", "[S]\r\nK=a=b\r\n", u"S", u"K", u"a=b"},
        {"missing key", "[S]\r\nK=1\r\n", u"S", u"L", std::nullopt},
        {"missing section", "[S]\r\nK=1\r\n", u"T", u"K", std::nullopt},
        {"keys before any section belong to none", "K=1\r\n[S]\r\n", u"S", u"K", std::nullopt},
        {"a key of the next section is not this one's", "[S]\r\n[T]\r\nK=1\r\n", u"S", u"K",
         std::nullopt},
        {"LF and lone CR end lines too", "[S]\nA=1\rK=2", u"S", u"K", u"2"},
        {"a line without = is no key", "[S]\r\nK\r\nK=3\r\n", u"S", u"K", u"3"},
        {"long values are cut at 2047", "[S]\r\nK=" + longValue + "\r\n", u"S", u"K",
         std::u16string(2047, u'a')},
        {"2047 characters are kept whole", "[S]\r\nK=" + exactValue + "\r\n", u"S", u"K",
         std::u16string(2047, u'b')},
        // Unmarked text is in the ANSI code page: see test_ansi_code_page.cpp.
        {"UTF-8 after its mark", "\xEF\xBB\xBF[S]\r\nK=Zo\xC3\xAB \xE2\x9C\x93\r\n", u"S", u"K",
         u"Zo\u00EB \u2713"},
        {"UTF-8 mark skipped", "\xEF\xBB\xBF[S]\r\nK=1\r\n", u"S", u"K", u"1"},
        {"UTF-16LE with FF FE", utf16le(u"[S]\r\nK=Zo\u00EB\r\n"), u"S", u"K", u"Zo\u00EB"},
    };
    for (const auto& c : cases) {
        const IniFile ini("/nonexistent/x.ini", c.bytes);
        EXPECT_EQ(ini.readString(c.section, c.key), c.expected) << c.what;
    }
}

TEST(IniFile, TypedReadsFallBackWhenMissingOrUnparsable)
{
    const IniFile ini(
        "/nonexistent/x.ini",
        "[S]\r\nHex=0x1F\r\nWord=true\r\nTwo=2\r\nZero=0\r\nEmpty=\r\nSpaced=  7\r\n");
    EXPECT_EQ(ini.readInteger(u"S", u"Hex", 5), 31);
    EXPECT_EQ(ini.readInteger(u"S", u"Word", 5), 5);
    EXPECT_EQ(ini.readInteger(u"S", u"Empty", 5), 5);
    EXPECT_EQ(ini.readInteger(u"S", u"Missing", 5), 5);
    EXPECT_EQ(ini.readInteger(u"S", u"Spaced", 5), 7);
    EXPECT_TRUE(ini.readBool(u"S", u"Two", false));
    EXPECT_FALSE(ini.readBool(u"S", u"Zero", true));
    EXPECT_TRUE(ini.readBool(u"S", u"Word", true));
    EXPECT_FALSE(ini.readBool(u"S", u"Word", false));
    EXPECT_EQ(ini.readString(u"S", u"Missing", u"dflt"), u"dflt");
    EXPECT_EQ(ini.readString(u"S", u"Empty", u"dflt"), u"");
}

TEST(IniFile, WritesPlaceKeysAndKeepEverythingElseByteForByte)
{
    const struct {
        const char* what;
        std::string before;
        std::u16string section, key, value;
        std::string after;
    } cases[] = {
        {"first key of a new file", "", u"S", u"K", u"v", "[S]\r\nK=v\r\n"},
        {"new key at the end of its section, before the blank line",
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", u"a", u"z", u"3",
         "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        {"new key in a section of only its header", "[A]\r\n[B]\r\n", u"A", u"z", u"3",
         "[A]\r\nz=3\r\n[B]\r\n"},
        {"new section at the end, after a last line without a break", "[A]\r\nx=1", u"B", u"y",
         u"2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        {"changed key keeps its place and spelling; other lines untouched",
         "; note\n[A]\nUnknown = keep  \n  x = 1 \n[Z]\nq=r\n", u"a", u"X", u"5",
         "; note\n[A]\nUnknown = keep  \nx=5\r\n[Z]\nq=r\n"},
        {"first of duplicate keys is the one changed", "[A]\r\nk=1\r\nk=2\r\n", u"A", u"K", u"9",
         "[A]\r\nk=9\r\nk=2\r\n"},
        {"first of duplicate sections gets the new key", "[A]\r\nk=1\r\n[A]\r\nm=2\r\n", u"A", u"n",
         u"3", "[A]\r\nk=1\r\nn=3\r\n[A]\r\nm=2\r\n"},
        {"an empty value", "[A]\r\nk=1\r\n", u"A", u"k", u"", "[A]\r\nk=\r\n"},
        {"line breaks in a value become blanks", "", u"A", u"k", u"a\r\nb=c",
         "[A]\r\nk=a  b=c\r\n"},
        {"undecodable bytes elsewhere survive", "[A]\r\nbad=\xFF\xFE\x80\r\n", u"A", u"k", u"e",
         "[A]\r\nbad=\xFF\xFE\x80\r\nk=e\r\n"},
        {"UTF-8 after its mark stays UTF-8", "\xEF\xBB\xBF[A]\r\n", u"A", u"k", u"\u00E9\u2713",
         "\xEF\xBB\xBF[A]\r\nk=\xC3\xA9\xE2\x9C\x93\r\n"},
        {"UTF-8 mark kept", "\xEF\xBB\xBF[A]\r\n", u"A", u"k", u"1", "\xEF\xBB\xBF[A]\r\nk=1\r\n"},
        {"UTF-16LE stays UTF-16LE", utf16le(u"[A]\r\nname=Zo\u00EB\n"), u"A", u"k", u"\u2713",
         utf16le(u"[A]\r\nname=Zo\u00EB\nk=\u2713\r\n")},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        const std::string path = folder.file("x.ini");
        if (!c.before.empty()) writeAll(path, c.before);
        IniFile ini(path);
        ini.writeString(c.section, c.key, c.value);
        EXPECT_EQ(readAll(path), c.after) << c.what;
        EXPECT_EQ(ini.bytes(), c.after) << c.what;
        // The file reads back the value just written.
        EXPECT_EQ(IniFile(path).readString(c.section, c.key), ini.readString(c.section, c.key))
            << c.what;
    }
}

TEST(IniFile, UnchangedValueNeedsNoWrite)
{
    // The folder does not exist, so any write would fail.
    IniFile ini("/nonexistent/folder/x.ini", "[A]\r\nk=1\r\n");
    EXPECT_NO_THROW(ini.writeString(u"a", u"K", u"1"));
    EXPECT_THROW(ini.writeString(u"A", u"k", u"2"), IniWriteError);
    // The failed write changed nothing.
    EXPECT_EQ(ini.bytes(), "[A]\r\nk=1\r\n");
}

TEST(IniFile, Utf16FileRoundTripsThroughDisk)
{
    ScratchFolder folder;
    const std::string path = folder.file("x.ini");
    writeAll(path, utf16le(u"[A]\r\n"));
    const std::u16string text = u"C:\\Kl\u00E4nge\\\U0001F600 chime.wav";
    IniFile(path).writeString(u"A", u"Sound", text);
    IniFile(path).writeInteger(u"B", u"Total", -42);
    const IniFile back(path);
    EXPECT_EQ(back.readString(u"A", u"Sound"), text);
    EXPECT_EQ(back.readInteger(u"B", u"Total", 0), -42);
    EXPECT_EQ(readAll(path), utf16le(u"[A]\r\nSound=" + text + u"\r\n[B]\r\nTotal=-42\r\n"));
}

TEST(IniFile, WriteFailureNamesTheFileAndLeavesItAlone)
{
    ScratchFolder folder;
    // The settings file's folder is a regular file: nobody, root included, can write there.
    const std::string notAFolder = folder.file("plain");
    writeAll(notAFolder, "x");
    // A directory where the file should be.
    const std::string directory = folder.file("dir.ini");
    std::filesystem::create_directory(directory);
    // A read-only file (no write permission for anyone; the read-only attribute on Windows).
    const std::string readOnly = folder.file("ro.ini");
    writeAll(readOnly, "[A]\r\nk=1\r\n");
    ScratchFolder::setPermissions(readOnly, 0444);

    for (const std::string& path : {notAFolder + "/x.ini", directory, readOnly}) {
        IniFile ini(path);
        try {
            ini.writeBool(u"A", u"k", false);
            ADD_FAILURE() << "no error for " << path;
        } catch (const IniWriteError& error) {
            EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
        }
    }
    // A key that already holds the value needs no write, but a read-only file still says so:
    // the close must not pass for saved.
    EXPECT_THROW(IniFile(readOnly).writeBool(u"A", u"k", true), IniWriteError);
    EXPECT_EQ(readAll(readOnly), "[A]\r\nk=1\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    // Nothing left behind beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.file("")),
                            std::filesystem::directory_iterator()),
              3);
}

#ifndef _WIN32
TEST(IniFile, UnreadableFileReadsAsDefaultsAndIsNeverReplaced)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    ScratchFolder folder;
    const std::string path = folder.file("x.ini");
    writeAll(path, "[A]\r\nk=1\r\n");
    ::chmod(path.c_str(), 0200);
    IniFile ini(path);
    EXPECT_EQ(ini.readString(u"A", u"k"), std::nullopt);
    EXPECT_THROW(ini.writeString(u"A", u"k", u"2"), IniWriteError);
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(readAll(path), "[A]\r\nk=1\r\n");
}
#else
// Windows has no write-only files; what cannot be read there is a file that another program
// holds open without sharing it.
TEST(IniFile, UnreadableFileReadsAsDefaultsAndIsNeverReplaced)
{
    ScratchFolder folder;
    const std::string path = folder.file("x.ini");
    writeAll(path, "[A]\r\nk=1\r\n");
    {
        const HeldWithoutSharing held(path);
        ASSERT_TRUE(held.isOpen());
        IniFile ini(path);
        EXPECT_EQ(ini.readString(u"A", u"k"), std::nullopt);
        EXPECT_THROW(ini.writeString(u"A", u"k", u"2"), IniWriteError);
    }
    EXPECT_EQ(readAll(path), "[A]\r\nk=1\r\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"x.ini"});
}
#endif
