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

TEST(Win32Autostart, TaskManagersMarkReadsAsOnOrOff)
{
    const std::string when(8, '\x11');  // when it was turned off; plays no part
    const struct {
        const char* what;
        std::string value;
        bool on;
    } cases[] = {
        {"no value", "", true},
        {"on, as Windows writes it", std::string("\x02\0\0\0", 4) + when, true},
        {"on, the other form", std::string("\x06\0\0\0", 4) + when, true},
        {"turned off in Task Manager", std::string("\x03\0\0\0", 4) + when, false},
        {"turned off, the other form", std::string("\x07\0\0\0", 4) + when, false},
        {"a lone odd byte", std::string("\x01", 1), false},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::StartupApproved(c.value), c.on) << c.what;
}

constexpr wchar_t kApprovedKey[] =
    L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// Runs Wine's reg.exe with `arguments`, as a user's script or Task Manager's change would
// leave the registry; its exit code.
DWORD runReg(const std::wstring& arguments)
{
    wchar_t system[MAX_PATH];
    if (::GetSystemDirectoryW(system, MAX_PATH) == 0) return 999;
    std::wstring command = std::wstring(L"\"") + system + L"\\reg.exe\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                          nullptr, nullptr, &startup, &process)) {
        return 998;
    }
    ::WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 997;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code;
}

DWORD markStartup(const wchar_t* hexBytes)
{
    return runReg(std::wstring(L"add \"") + kApprovedKey + L"\" /v Dwellmark /t REG_BINARY /d " +
                  hexBytes + L" /f");
}

bool startupMarkExists()
{
    return runReg(std::wstring(L"query \"") + kApprovedKey + L"\" /v Dwellmark") == 0;
}

TEST(Win32Autostart, TheBoxFollowsTaskManagerAndTickingItTurnsStartingBackOn)
{
    Win32Desktop desktop;
    const AutostartCommand command{u"C:\\Dwellmark\\dwellmark.exe", {}};
    ASSERT_EQ(desktop.setAutostartCommand(command), u"");

    // Turned off in Task Manager: the Run value stays, yet nothing starts.
    ASSERT_EQ(markStartup(L"030000001122334455667788"), 0u);
    EXPECT_EQ(rawValue(), u"\"C:\\Dwellmark\\dwellmark.exe\"");
    EXPECT_TRUE(desktop.autostartCommand().program.empty());

    // Ticked again: the mark goes, and the box reads ticked.
    EXPECT_EQ(desktop.setAutostartCommand(command), u"");
    EXPECT_FALSE(startupMarkExists());
    EXPECT_EQ(desktop.autostartCommand(), command);

    // Turned on again in Task Manager: it starts.
    ASSERT_EQ(markStartup(L"020000000000000000000000"), 0u);
    EXPECT_EQ(desktop.autostartCommand(), command);

    // Unticked: neither the value nor a mark is left behind.
    ASSERT_EQ(markStartup(L"030000001122334455667788"), 0u);
    desktop.removeAutostart();
    EXPECT_EQ(rawValue(), u"(none)");
    EXPECT_FALSE(startupMarkExists());
}

}  // namespace
}  // namespace dwellmark::platform
