// SPDX-License-Identifier: GPL-3.0-or-later
// A data folder deeper than MAX_PATH (260 characters): every file call of the core reaches it,
// also on a Windows where long paths are not turned on for the program.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ini_file.h"
#include "core/os/system.h"
#include "core/text_file.h"

namespace dwellmark::core {
namespace {

std::string utf8Of(const std::wstring& text)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

TEST(Win32LongPaths, ADataFolderOf300CharactersIsReadWrittenAndListed)
{
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
    // Made in the \\?\ form, which needs no help to go past MAX_PATH.
    std::wstring folder = std::wstring(L"\\\\?\\") + temp + L"dwellmark-long-" +
                          std::to_wstring(::GetCurrentProcessId());
    std::vector<std::wstring> made;
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    made.push_back(folder);
    while (folder.size() < 4 + 300) {
        folder += L"\\" + std::wstring(60, L'd') + L"\u00E9";
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << ::GetLastError();
        made.push_back(folder);
    }
    // The program names it as a user would: a plain path, in forward slashes as Qt gives it.
    std::string plain = utf8Of(folder.substr(4));
    for (char& c : plain) c = c == '\\' ? '/' : c;
    ASSERT_GT(plain.size(), 300u);

    const std::string history = plain + "/windows.txt";
    WriteFileAtomically(history, "Notepad\r\n5\r\n");
    WriteFileAtomically(history, "Notepad\r\n6\r\n");  // a replace, through the temporary file
    EXPECT_EQ(ReadFileBytes(history), "Notepad\r\n6\r\n");
    IniFile(plain + "/dwellmark.ini").writeInteger(u"MainSettings", u"MinuteToPlay", 30);
    EXPECT_EQ(IniFile(plain + "/dwellmark.ini").readInteger(u"MainSettings", u"MinuteToPlay", 0),
              30);
    std::vector<std::string> names;
    ASSERT_FALSE(os::FileNamesIn(plain, names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dwellmark.ini", "windows.txt"}));
    // A path with steps and the other slashes reaches the same file.
    EXPECT_EQ(
        ReadFileBytes(plain + "/./../" + utf8Of(made.back().substr(made.back().rfind(L'\\') + 1)) +
                      "\\windows.txt"),
        "Notepad\r\n6\r\n");

    EXPECT_FALSE(os::RemoveFile(history));
    EXPECT_FALSE(os::RemoveFile(plain + "/dwellmark.ini"));
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::RemoveDirectoryW(it->c_str());
}

}  // namespace
}  // namespace dwellmark::core
