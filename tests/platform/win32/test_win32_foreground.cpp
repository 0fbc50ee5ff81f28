// SPDX-License-Identifier: GPL-3.0-or-later
// The foreground sample of a window in front, under Wine on the test session's display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_foreground.h"
#include "win32_test_window.h"

namespace dwellmark::platform {
namespace {

std::u16string lowerAscii(std::u16string text)
{
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

// This program's own path in the kernel's device form: the drive letter's device, then the
// rest of the path.
std::u16string ownDevicePath()
{
    wchar_t path[MAX_PATH];
    const DWORD size = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (size < 3 || path[1] != L':') return {};
    const wchar_t drive[] = {path[0], L':', L'\0'};
    wchar_t device[MAX_PATH];
    if (::QueryDosDeviceW(drive, device, MAX_PATH) == 0) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(device)) +
           std::u16string(reinterpret_cast<const char16_t*>(path + 2), size - 2);
}

TEST(Win32Foreground, SamplesTheTitleAndDevicePathOfTheWindowInFront)
{
    const std::u16string title = u"Zeiterfassung – Größe 日本語 ✓";
    test::TestWindow window(title);
    ASSERT_NE(window.handle(), nullptr);
    ::SetForegroundWindow(window.handle());
    ASSERT_TRUE(test::pumpUntil([&] { return ::GetForegroundWindow() == window.handle(); }))
        << "the test window never came to the front";

    Win32Desktop desktop;
    const ForegroundSample sample = desktop.sampleForeground();
    EXPECT_EQ(sample.title, title);
    const std::u16string expected = ownDevicePath();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.rfind(u"\\Device\\", 0), 0u) << "QueryDosDevice gave no device name";
    // Device names differ in case between the system's tables; the path is the same file.
    EXPECT_EQ(lowerAscii(sample.imagePath), lowerAscii(expected));
}

TEST(Win32Foreground, AnUntitledWindowGivesAnEmptyTitleAndStillItsPath)
{
    test::TestWindow window(u"");
    ASSERT_NE(window.handle(), nullptr);
    ::SetForegroundWindow(window.handle());
    ASSERT_TRUE(test::pumpUntil([&] { return ::GetForegroundWindow() == window.handle(); }));

    Win32Desktop desktop;
    const ForegroundSample sample = desktop.sampleForeground();
    EXPECT_TRUE(sample.title.empty());
    EXPECT_EQ(lowerAscii(sample.imagePath), lowerAscii(ownDevicePath()));
}

// One window in front, its title changed between samples: each sample reads the whole present
// title, around the lengths where the sampler's buffer is full and grows, and after it grew.
TEST(Win32Foreground, ReadsEachTitleWholeWhateverItsLength)
{
    test::TestWindow window(u"first");
    ASSERT_NE(window.handle(), nullptr);
    ::SetForegroundWindow(window.handle());
    ASSERT_TRUE(test::pumpUntil([&] { return ::GetForegroundWindow() == window.handle(); }));
    const std::u16string path = lowerAscii(ownDevicePath());

    Win32Desktop desktop;
    for (const std::size_t length :
         {std::size_t{1}, std::size_t{254}, std::size_t{255}, std::size_t{256}, std::size_t{257},
          std::size_t{511}, std::size_t{512}, std::size_t{513}, std::size_t{5000}, std::size_t{3},
          std::size_t{255}}) {
        std::u16string title;
        // Characters that vary along the title, so a cut or a stale tail shows.
        for (std::size_t i = 0; i < length; ++i) {
            title += i % 7 == 6 ? u'日' : static_cast<char16_t>(u'a' + i % 26);
        }
        ASSERT_TRUE(
            ::SetWindowTextW(window.handle(), reinterpret_cast<const wchar_t*>(title.c_str())));
        const ForegroundSample sample = desktop.sampleForeground();
        EXPECT_EQ(sample.title, title) << "a title of " << length << " characters";
        EXPECT_EQ(lowerAscii(sample.imagePath), path) << "a title of " << length << " characters";
    }
}

// Another program's top-level window: the first visible one of `processId`.
HWND windowOfProcess(DWORD processId)
{
    struct Search {
        DWORD processId;
        HWND found;
    } search{processId, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner != s->processId || !::IsWindowVisible(window)) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(Win32Foreground, FollowsTheFrontFromAnotherProgramBackToThisOne)
{
    wchar_t system[MAX_PATH];
    ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
    std::wstring command = std::wstring(L"\"") + system + L"\\notepad.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &process));
    struct Ending {
        PROCESS_INFORMATION& process;
        ~Ending()
        {
            ::TerminateProcess(process.hProcess, 0);
            ::WaitForSingleObject(process.hProcess, 10000);
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
        }
    } ending{process};

    HWND other = nullptr;
    ASSERT_TRUE(test::pumpUntil([&] { return (other = windowOfProcess(process.dwProcessId)); }))
        << "the other program showed no window";
    test::TestWindow own(u"Dwellmark test window");
    Win32Desktop desktop;

    // Back and forth: each sample names the program of the window then in front.
    for (int round = 0; round < 2; ++round) {
        ::SetForegroundWindow(other);
        ASSERT_TRUE(test::pumpUntil([&] { return ::GetForegroundWindow() == other; }));
        const ForegroundSample theirs = desktop.sampleForeground();
        const std::u16string path = lowerAscii(theirs.imagePath);
        EXPECT_EQ(path.rfind(u"\\device\\", 0), 0u);
        EXPECT_NE(path.find(u"\\windows\\system32\\notepad.exe"), std::u16string::npos);
        EXPECT_FALSE(theirs.title.empty());

        ::SetForegroundWindow(own.handle());
        ASSERT_TRUE(test::pumpUntil([&] { return ::GetForegroundWindow() == own.handle(); }));
        const ForegroundSample ours = desktop.sampleForeground();
        EXPECT_EQ(ours.title, u"Dwellmark test window");
        EXPECT_EQ(lowerAscii(ours.imagePath), lowerAscii(ownDevicePath()));
    }
}

// What Windows grants a program that is not elevated, by the process it asks about: every
// right asked for or none. The image path must be read wherever the limited query is granted.
struct GrantCase {
    const char* process;
    DWORD granted;  // the rights Windows would grant this caller
};

DWORD gGranted = 0;
std::vector<DWORD> gAsked;

void* openAsWindowsGrants(unsigned long access, unsigned long processId)
{
    gAsked.push_back(access);
    if ((access & ~gGranted) != 0) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return ::OpenProcess(access, FALSE, processId);
}

TEST(Win32Foreground, ReadsTheImagePathOfElevatedAndProtectedProcesses)
{
    const GrantCase cases[] = {
        {"a program of the same user", PROCESS_ALL_ACCESS},
        {"an elevated program (Task Manager, an administrator's console)",
         PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE},
        {"a protected process", PROCESS_QUERY_LIMITED_INFORMATION},
    };
    const std::u16string expected = lowerAscii(ownDevicePath());
    for (const GrantCase& c : cases) {
        gGranted = c.granted;
        gAsked.clear();
        const std::u16string path =
            win32::ImagePathOf(::GetCurrentProcessId(), openAsWindowsGrants);
        EXPECT_EQ(lowerAscii(path), expected) << c.process;
        ASSERT_FALSE(gAsked.empty()) << c.process;
    }
    // A process that grants nothing (another user's, a system one) gives no path, not a wrong
    // one.
    gGranted = 0;
    EXPECT_TRUE(win32::ImagePathOf(::GetCurrentProcessId(), openAsWindowsGrants).empty());
}

}  // namespace
}  // namespace dwellmark::platform
