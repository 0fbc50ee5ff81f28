// SPDX-License-Identifier: GPL-3.0-or-later
// The Run value "Dwellmark": its command line both ways, and the registry round trip. The
// tests run in the private Wine prefix of the test session, whose registry they may change.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/run_value.h"
#include "platform/win32/win32_desktop.h"
#include "win32_test_window.h"

namespace dwellmark::platform {
namespace {

}  // namespace

void PrintTo(const AutostartCommand& command, std::ostream* out)
{
    const auto narrow = [](const std::u16string& text) {
        std::string ascii;
        for (const char16_t c : text) ascii += c < 0x80 ? static_cast<char>(c) : '?';
        return ascii;
    };
    *out << "[" << narrow(command.program) << "]";
    for (const auto& argument : command.arguments) *out << " [" << narrow(argument) << "]";
}

namespace {

constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

void writeRawValue(const std::u16string& text)
{
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                &key, nullptr),
              ERROR_SUCCESS);
    const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
    EXPECT_EQ(::RegSetValueExW(key, L"Dwellmark", 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(text.c_str()), bytes),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
}

// The value as stored; "(none)" when there is none.
std::u16string rawValue()
{
    wchar_t text[1024];
    DWORD bytes = sizeof text;
    if (::RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Dwellmark", RRF_RT_REG_SZ, nullptr, text,
                       &bytes) != ERROR_SUCCESS) {
        return u"(none)";
    }
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

struct RunValueCase {
    std::u16string text;
    AutostartCommand command;
};

TEST(Win32RunValue, ReadsQuotedAndUnquotedPrograms)
{
    const std::u16string dir = u"C:\\Program Files\\Dwell Mark\\dwellmark.exe";
    const std::vector<RunValueCase> cases = {
        {u"\"" + dir + u"\"", {dir, {}}},
        {u"\"" + dir + u"\" --minimized \"two words\"", {dir, {u"--minimized", u"two words"}}},
        // As the older form writes it: the path alone, blanks and all.
        {dir, {dir, {}}},
        {dir + u" --minimized", {dir, {u"--minimized"}}},
        {u"C:\\Tools\\Dwellmark.EXE /x", {u"C:\\Tools\\Dwellmark.EXE", {u"/x"}}},
        // No ".exe": nothing tells where the program ends, so all of it is the program.
        {u"C:\\Tools\\dwellmark", {u"C:\\Tools\\dwellmark", {}}},
        {u"  \"" + dir + u"\"  ", {dir, {}}},
        {u"\"" + dir + u"\" a\\\\\"b c\" \"say \\\"hi\\\"\" C:\\x\\",
         {dir, {u"a\\b c", u"say \"hi\"", u"C:\\x\\"}}},
        {u"", {}},
        {u"   ", {}},
    };
    for (const RunValueCase& c : cases) {
        const AutostartCommand read = win32::ParseRunValue(c.text);
        EXPECT_EQ(read.program, c.command.program) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(read.arguments, c.command.arguments) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(Win32RunValue, WrittenCommandsReadBackWhole)
{
    const std::u16string dir = u"C:\\Program Files\\Dwell Mark\\dwellmark.exe";
    const std::vector<AutostartCommand> commands = {
        {dir, {}},
        {dir, {u"--minimized"}},
        {dir, {u"two words", u"", u"quote\"inside", u"trailing\\", u"back\\\\slash \\ end\\"}},
    };
    for (const AutostartCommand& command : commands) {
        const std::u16string text = win32::RunValueText(command);
        EXPECT_EQ(text.rfind(u"\"" + dir + u"\"", 0), 0u);
        EXPECT_EQ(win32::ParseRunValue(text), command) << std::string(text.begin(), text.end());
    }
}

TEST(Win32Autostart, TheRunValueRoundTripsAndIsRemoved)
{
    Win32Desktop desktop;
    const AutostartCommand command{u"C:\\Program Files\\Dwell Mark\\dwellmark.exe",
                                   {u"--minimized", u"two words"}};
    EXPECT_EQ(desktop.setAutostartCommand(command), u"");
    EXPECT_EQ(rawValue(),
              u"\"C:\\Program Files\\Dwell Mark\\dwellmark.exe\" --minimized \"two words\"");
    EXPECT_EQ(desktop.autostartCommand(), command);

    // The path alone, unquoted, as an older version wrote it.
    writeRawValue(u"C:\\Program Files\\Dwell Mark\\dwellmark.exe");
    EXPECT_EQ(desktop.autostartCommand(),
              (AutostartCommand{u"C:\\Program Files\\Dwell Mark\\dwellmark.exe", {}}));

    desktop.removeAutostart();
    EXPECT_EQ(rawValue(), u"(none)");
    EXPECT_TRUE(desktop.autostartCommand().program.empty());
    // A missing value is no error.
    desktop.removeAutostart();
    EXPECT_EQ(rawValue(), u"(none)");
}

}  // namespace
}  // namespace dwellmark::platform
