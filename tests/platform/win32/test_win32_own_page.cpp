// SPDX-License-Identifier: GPL-3.0-or-later
// Today's report is a page the program wrote into the temporary folder: it opens through the
// shell's association for .html files, and nothing else a caller hands over does.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/win32/own_page.h"
#include "platform/win32/win32_desktop.h"

namespace dwellmark::platform {
namespace {

TEST(Win32OwnPage, OnlyFullPathsOfHtmlFilesGoToTheShell)
{
    const struct {
        const char* what;
        std::u16string path;
        bool opens;
    } cases[] = {
        {"the report in the temporary folder",
         u"C:\\Users\\Zo\u00EB\\AppData\\Local\\Temp\\dwellmark-today-a1B2c3.html", true},
        {"upper case", u"D:\\TEMP\\DWELLMARK-TODAY-X.HTML", true},
        {"on a share", u"\\\\server\\home\\dwellmark-today-x.html", true},
        {"a web address", u"https://example.org/x.html", false},
        {"a file address", u"file:///C:/Temp/x.html", false},
        {"a program", u"C:\\Temp\\setup.exe", false},
        {"a page's name hiding a program", u"C:\\Temp\\x.html.exe", false},
        {"a shortcut", u"C:\\Temp\\x.html.lnk", false},
        {"a relative path", u"dwellmark-today-x.html", false},
        {"a second stream", u"C:\\Temp\\x.txt:evil.html", false},
        {"a quote that would end the argument", u"C:\\Temp\\x\" /c calc \".html", false},
        {"a device path", u"\\\\?\\C:\\Temp\\x.html", false},
        {"a step out of the folder", u"C:\\Temp\\..\\Windows\\x.html", false},
        {"empty", u"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::IsOwnPagePath(c.path), c.opens) << c.what;
}

std::wstring tempFolder()
{
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    return folder;
}

// The user's handler for .html files, for this test: it writes what it was given to a file.
class RecordingHandler {
public:
    explicit RecordingHandler(const std::wstring& record)
    {
        wchar_t system[MAX_PATH] = {};
        ::GetSystemDirectoryW(system, MAX_PATH);
        const std::wstring command =
            std::wstring(L"\"") + system + L"\\cmd.exe\" /c echo %1>\"" + record + L"\"";
        ok_ = set(L".html", L"DwellmarkTestPage") &&
              set(L"DwellmarkTestPage\\shell\\open\\command", command);
    }
    ~RecordingHandler()
    {
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"DwellmarkTestPage");
        ::RegSetValueW(HKEY_CLASSES_ROOT, L".html", REG_SZ, L"htmlfile", 0);
    }
    RecordingHandler(const RecordingHandler&) = delete;
    RecordingHandler& operator=(const RecordingHandler&) = delete;
    bool ok() const { return ok_; }

private:
    static bool set(const wchar_t* key, const std::wstring& value)
    {
        HKEY handle = nullptr;
        if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &handle, nullptr) != ERROR_SUCCESS) {
            return false;
        }
        const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
        const bool set =
            ::RegSetValueExW(handle, nullptr, 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(value.c_str()), bytes) == ERROR_SUCCESS;
        ::RegCloseKey(handle);
        return set;
    }
    bool ok_ = false;
};

std::string readWhenThere(const std::wstring& path)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream in(std::filesystem::path(path), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find('\n') != std::string::npos) return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

TEST(Win32OwnPage, TheReportOpensWithTheHandlerForHtmlFiles)
{
    const std::wstring folder = tempFolder();
    const std::wstring page = folder + L"dwellmark-today-test.html";
    const std::wstring record = folder + L"dwellmark-page-handler.txt";
    ::DeleteFileW(record.c_str());
    std::ofstream(std::filesystem::path(page), std::ios::binary)
        << "<!DOCTYPE html><title>Today</title>";
    RecordingHandler handler(record);
    ASSERT_TRUE(handler.ok());

    Win32Desktop desktop;
    const std::u16string path(page.begin(), page.end());
    EXPECT_TRUE(desktop.openOwnPage(path, u"file:///unused"))
        << std::string(page.begin(), page.end());
    const std::string given = readWhenThere(record);
    EXPECT_NE(given.find(std::string(page.begin(), page.end())), std::string::npos)
        << "the handler was given: " << given;

    // A folder, a missing page and other kinds reach no handler.
    ::DeleteFileW(record.c_str());
    EXPECT_FALSE(desktop.openOwnPage(u"C:\\windows\\system32\\cmd.exe", u""));
    const std::wstring missing = folder + L"dwellmark-no-such-page.html";
    EXPECT_FALSE(desktop.openOwnPage(std::u16string(missing.begin(), missing.end()), u""));
    ::DeleteFileW(page.c_str());
}

}  // namespace
}  // namespace dwellmark::platform
