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

#include <string>
#include <vector>

#include "core/history_file.h"
#include "core/text.h"
#include "core/text_file.h"
#include "core/usage_ledger.h"
#include "scratch_folder.h"

using namespace dwellmark::core;

namespace {

// What the system's ANSI code page is, as far as the expected bytes go.
enum class CodePage { Windows1252, Utf8, OtherWindows };

CodePage SystemCodePage()
{
#ifdef _WIN32
    switch (::GetACP()) {
        case 1252:
            return CodePage::Windows1252;
        case CP_UTF8:
            return CodePage::Utf8;
        default:
            return CodePage::OtherWindows;
    }
#else
    return CodePage::Utf8;
#endif
}

struct Title {
    std::u16string text;
    // Its bytes in windows-1252; empty when that code page lacks a character of it.
    std::string windows1252;
};

const Title kFits{u"Caf\u00E9 \u2013 na\u00EFve", "Caf\xE9 \x96 na\xEFve"};
// Latin-1 alone, which the keys keep in single units.
const Title kLatin1{u"\u00C6r\u00F8 \u00BD", "\xC6r\xF8 \xBD"};
const Title kLacks{u"\u65E5\u672C\u8A9E", ""};

struct FileCase {
    const char* name;
    std::vector<Title> titles;
};

const FileCase kFileCases[] = {
    {"all fit the code page", {kFits, kLatin1}},
    {"one lacks a character", {kLacks}},
    {"both kinds: UTF-8 whole", {kFits, kLacks, kLatin1}},
};

bool AllFit(const std::vector<Title>& titles)
{
    for (const Title& t : titles) {
        if (t.windows1252.empty()) return false;
    }
    return true;
}

// How the file must hold `title`, given whether it went to UTF-8.
std::string ExpectedForm(const Title& title, bool utf8)
{
    return utf8 ? toUtf8(title.text) : title.windows1252;
}

TEST(AnsiCodePage, HistoryFilesRoundTripAndTakeUtf8OnlyWhenTheCodePageLacksACharacter)
{
    const CodePage codePage = SystemCodePage();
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
        if (codePage != CodePage::OtherWindows) {
            const bool ansi = codePage == CodePage::Windows1252 && AllFit(c.titles);
            EXPECT_EQ(marked, codePage == CodePage::Windows1252 && !ansi) << c.name;
            for (const Title& t : c.titles) {
                EXPECT_NE(bytes.find(ExpectedForm(t, !ansi) + "\r\n"), std::string::npos)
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
    const CodePage codePage = SystemCodePage();
    for (const FileCase& c : kFileCases) {
        std::vector<std::u16string> lines;
        for (const Title& t : c.titles) lines.push_back(t.text);
        const std::string bytes = EncodeLines(lines, TextEncoding::Ansi);
        if (codePage != CodePage::OtherWindows) {
            const bool ansi = codePage == CodePage::Windows1252 && AllFit(c.titles);
            std::string expected =
                codePage == CodePage::Windows1252 && !ansi ? std::string(kUtf8Mark) : std::string();
            for (const Title& t : c.titles) expected += ExpectedForm(t, !ansi) + "\r\n";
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
    const std::string bytes = "Caf\xE9 \x96 na\xEFve\r\nx";
    const CodePage codePage = SystemCodePage();
    if (codePage == CodePage::OtherWindows) GTEST_SKIP() << "the bytes stand for other text here";
    const std::u16string first =
        codePage == CodePage::Windows1252 ? kFits.text : u"Caf\uFFFD \uFFFD na\uFFFDve";

    EXPECT_EQ(DecodeText(bytes).text, first + u"\r\nx");
    TextLineReader reader{std::string_view(bytes)};
    std::u16string_view line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, first);
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, u"x");
}

}  // namespace
