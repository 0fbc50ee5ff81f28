// SPDX-License-Identifier: GPL-3.0-or-later
// Data files in the ANSI code page: UTF-8 on Linux; on Windows the system's code page for a
// file whose texts all fit it, and UTF-8 with its mark, whole, for a file with any text that
// does not.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/history_file.h"
#include "core/ini_file.h"
#include "core/text.h"
#include "core/text_file.h"
#include "core/usage_ledger.h"
#include "scratch_folder.h"

using namespace dwellmark::core;

namespace {

constexpr unsigned kUtf8CodePage = 65001;

// The system's ANSI code page: the test command also runs these tests under Wine with the
// Russian and Japanese ones, and says which it asked for in DWELLMARK_EXPECT_CODE_PAGE.
unsigned SystemCodePage()
{
#ifdef _WIN32
    return ::GetACP();
#else
    return kUtf8CodePage;
#endif
}

// The code pages whose bytes the titles below give.
bool KnownCodePage(unsigned codePage)
{
    return codePage == 1252 || codePage == 1251 || codePage == 932 || codePage == kUtf8CodePage;
}

struct Title {
    std::u16string text;
    // Its bytes in windows-1252, windows-1251 and Shift-JIS (932); empty where the code page
    // lacks a character of it.
    std::string cp1252, cp1251, cp932;

    // Its bytes in the ANSI code page `codePage`; empty when that code page cannot hold it.
    std::string in(unsigned codePage) const
    {
        switch (codePage) {
            case 1252:
                return cp1252;
            case 1251:
                return cp1251;
            case 932:
                return cp932;
            default:
                return toUtf8(text);
        }
    }
};

const Title kFits{u"Caf\u00E9 \u2013 na\u00EFve", "Caf\xE9 \x96 na\xEFve", "", ""};
// Latin-1 alone, which the keys keep in single units.
const Title kLatin1{u"\u00C6r\u00F8 \u00BD", "\xC6r\xF8 \xBD", "", ""};
const Title kRussian{u"\u041F\u0440\u0438\u0432\u0435\u0442 \u2013 \u043C\u0438\u0440 \u2116", "",
                     "\xCF\xF0\xE8\xE2\xE5\xF2 \x96 \xEC\xE8\xF0 \xB9", ""};
const Title kJapanese{u"\u65E5\u672C\u8A9E", "", "", "\x93\xFA\x96{\x8C\xEA"};
// Shift-JIS characters whose second byte is a backslash or a closing bracket.
const Title kSecondBytes{u"\u30C6\u30B9\u30C8 \u8868 \u30BD \u2010", "", "",
                         "\x83"
                         "e\x83X\x83g \x95\\ \x83\\ \x81]"};

struct FileCase {
    const char* name;
    std::vector<Title> titles;
};

const FileCase kFileCases[] = {
    {"Western", {kFits, kLatin1}},
    {"Russian", {kRussian}},
    {"Japanese", {kJapanese, kSecondBytes}},
    {"Western and Japanese", {kFits, kJapanese, kLatin1}},
    {"Russian and Japanese", {kRussian, kJapanese}},
};

bool AllFit(const std::vector<Title>& titles, unsigned codePage)
{
    for (const Title& t : titles) {
        if (t.in(codePage).empty()) return false;
    }
    return true;
}

// How the file must hold `title`, given whether it went to UTF-8.
std::string ExpectedForm(const Title& title, bool utf8, unsigned codePage)
{
    return utf8 ? toUtf8(title.text) : title.in(codePage);
}

TEST(AnsiCodePage, TheCodePageIsTheOneTheTestCommandAskedFor)
{
    // A run meant for another code page that got the usual one would pass for nothing.
    const char* expected = std::getenv("DWELLMARK_EXPECT_CODE_PAGE");
    if (!expected) return;
    EXPECT_EQ(std::to_string(SystemCodePage()), expected);
}

TEST(AnsiCodePage, HistoryFilesRoundTripAndTakeUtf8OnlyWhenTheCodePageLacksACharacter)
{
    const unsigned codePage = SystemCodePage();
    for (const FileCase& c : kFileCases) {
        ScratchFolder folder;
        UsageLedger ledger;
        std::int32_t samples = 1;
        for (const Title& t : c.titles) {
            ledger.dictWindows.set(t.text, samples++);
            ledger.dictWindowsLastAccess.set(t.text, t.text);
        }
        const auto path = folder.file("windows.txt");
        SaveToFile(ledger.dictWindows, ledger.dictWindowsLastAccess, path);

        const std::string bytes = ScratchFolder::read(path);
        const bool marked = bytes.rfind(kUtf8Mark, 0) == 0;
        if (KnownCodePage(codePage)) {
            const bool ansi = AllFit(c.titles, codePage);
            EXPECT_EQ(marked, !ansi) << c.name;
            for (const Title& t : c.titles) {
                EXPECT_NE(bytes.find(ExpectedForm(t, !ansi, codePage) + "\r\n"), std::string::npos)
                    << c.name << ": " << toUtf8(t.text);
            }
        }

        UsageLedger loaded;
        LoadFromFile(loaded.dictWindows, loaded.dictWindowsLastAccess, path);
        ASSERT_EQ(loaded.dictWindows.size(), c.titles.size()) << c.name;
        samples = 1;
        for (const Title& t : c.titles) {
            const auto* count = loaded.dictWindows.find(t.text);
            const auto* last = loaded.dictWindowsLastAccess.find(t.text);
            ASSERT_NE(count, nullptr) << c.name << ": " << toUtf8(t.text);
            EXPECT_EQ(*count, samples++) << c.name;
            ASSERT_NE(last, nullptr) << c.name;
            EXPECT_EQ(*last, t.text) << c.name;
        }
    }
}

TEST(AnsiCodePage, LineFilesRoundTripAndTakeUtf8OnlyWhenTheCodePageLacksACharacter)
{
    const unsigned codePage = SystemCodePage();
    for (const FileCase& c : kFileCases) {
        std::vector<std::u16string> lines;
        for (const Title& t : c.titles) lines.push_back(t.text);
        const std::string bytes = EncodeLines(lines, TextEncoding::Ansi);
        if (KnownCodePage(codePage)) {
            const bool ansi = AllFit(c.titles, codePage);
            std::string expected = ansi ? std::string() : std::string(kUtf8Mark);
            for (const Title& t : c.titles) expected += ExpectedForm(t, !ansi, codePage) + "\r\n";
            EXPECT_EQ(bytes, expected) << c.name;
        }

        ScratchFolder folder;
        const auto path = folder.file("windowpoints.txt");
        WriteFileAtomically(path, bytes);
        TextEncoding encoding = TextEncoding::Ansi;
        EXPECT_EQ(ReadTextLines(path, &encoding), lines) << c.name;
        // The next save of a file read as UTF-8 keeps it so.
        const TextEncoding written =
            bytes.rfind(kUtf8Mark, 0) == 0 ? TextEncoding::Utf8Bom : TextEncoding::Ansi;
        EXPECT_EQ(encoding, written) << c.name;
    }
}

TEST(AnsiCodePage, UnmarkedBytesBeyondAsciiDecodeByTheCodePage)
{
    const unsigned codePage = SystemCodePage();
    std::string bytes;
    std::u16string first;
    if (codePage == kUtf8CodePage) {
        // Not UTF-8: each ill-formed byte stands for one U+FFFD.
        bytes = kFits.cp1252;
        first = u"Caf\uFFFD \uFFFD na\uFFFDve";
    } else {
        for (const Title& t : {kFits, kRussian, kJapanese, kSecondBytes}) {
            if (t.in(codePage).empty()) continue;
            bytes = t.in(codePage);
            first = t.text;
            break;
        }
        if (bytes.empty()) GTEST_SKIP() << "no title here is held by code page " << codePage;
    }
    bytes += "\r\nx";

    EXPECT_EQ(DecodeText(bytes).text, first + u"\r\nx");
    TextLineReader reader{std::string_view(bytes)};
    std::u16string_view line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, first);
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, u"x");
}

// The settings file is in the ANSI code page too, as other Windows programs read and write
// it: a sound path under C:\Users\Zoë\ must read the same to both.
TEST(AnsiCodePage, SettingsFileValuesAreInTheCodePageOrTheWholeFileInUtf16)
{
    const unsigned codePage = SystemCodePage();
    ASSERT_TRUE(KnownCodePage(codePage)) << codePage;
    const Title zoe{u"C:\\Users\\Zo\u00EB\\chime.wav", "C:\\Users\\Zo\xEB\\chime.wav", "", ""};
    const std::vector<Title> values = {zoe, kFits, kRussian, kJapanese, kSecondBytes};
    for (const Title& value : values) {
        const std::string name = toUtf8(value.text);
        ScratchFolder folder;
        const std::string path = folder.file("dwellmark.ini");
        const std::string before = "; kept\r\n[MainSettings]\r\nMinuteToPlay=15\r\n";
        ScratchFolder::write(path, before);
        IniFile(path).writeString(u"MainSettings", u"SoundFileMinuteToPlay", value.text);

        const std::string held = value.in(codePage);
        const std::u16string whole =
            u"; kept\r\n[MainSettings]\r\nMinuteToPlay=15\r\n"
            u"SoundFileMinuteToPlay=" +
            value.text + u"\r\n";
        if (!held.empty()) {
            // In the code page, as another program wrote it; and such a file reads the same.
            EXPECT_EQ(ScratchFolder::read(path), before + "SoundFileMinuteToPlay=" + held + "\r\n")
                << name;
            ScratchFolder::write(path, "[Points]\r\nSoundPositiveWindowFileName=" + held + "\r\n");
            EXPECT_EQ(IniFile(path).readString(u"Points", u"SoundPositiveWindowFileName"),
                      value.text)
                << name;
        } else {
            // UTF-16 little-endian with its mark, whole: no question marks anywhere.
            std::string utf16 = "\xFF\xFE";
            for (const char16_t c : whole) {
                utf16.push_back(static_cast<char>(c & 0xFF));
                utf16.push_back(static_cast<char>(c >> 8));
            }
            EXPECT_EQ(ScratchFolder::read(path), utf16) << name;
            // Later writes keep it so, and every key reads back.
            IniFile(path).writeInteger(u"MainSettings", u"MinuteToPlay", 30);
            const IniFile back(path);
            EXPECT_EQ(back.readString(u"MainSettings", u"SoundFileMinuteToPlay"), value.text)
                << name;
            EXPECT_EQ(back.readInteger(u"MainSettings", u"MinuteToPlay", 0), 30) << name;
            EXPECT_EQ(ScratchFolder::read(path).substr(0, 2), "\xFF\xFE") << name;
        }
    }
}

}  // namespace
