// SPDX-License-Identifier: GPL-3.0-or-later
// A file's identity, looked up by name, must not disturb what the name leads to: a local
// server's named pipe takes every opening of its name as a client.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/private_files.h"

namespace dwellmark::platform {
namespace {

// A listening pipe instance of its own name, and whether a client has come to it.
class ListeningPipe {
public:
    explicit ListeningPipe(const std::wstring& name)
    {
        pipe_ = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                   PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 4096, 4096,
                                   0, nullptr);
    }
    ~ListeningPipe()
    {
        if (pipe_ != INVALID_HANDLE_VALUE) ::CloseHandle(pipe_);
        if (event_) ::CloseHandle(event_);
    }
    ListeningPipe(const ListeningPipe&) = delete;
    ListeningPipe& operator=(const ListeningPipe&) = delete;

    bool made() const { return pipe_ != INVALID_HANDLE_VALUE && event_; }

    // Asks to listen: a pipe no client has opened answers that it waits (ERROR_IO_PENDING);
    // one that has been opened, even if closed since, answers otherwise.
    DWORD listen()
    {
        OVERLAPPED overlapped{};
        overlapped.hEvent = event_;
        if (::ConnectNamedPipe(pipe_, &overlapped)) return ERROR_SUCCESS;
        const DWORD error = ::GetLastError();
        if (error == ERROR_IO_PENDING) {
            ::CancelIoEx(pipe_, &overlapped);
            DWORD ignored = 0;
            ::GetOverlappedResult(pipe_, &overlapped, &ignored, TRUE);
        }
        return error;
    }

private:
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    HANDLE event_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

TEST(Win32PrivateFiles, FileIdentityLeavesALocalServersPipeUnopened)
{
    const std::string name = "dwellmark-identity-" + std::to_string(::GetCurrentProcessId());
    const std::wstring wideName(name.begin(), name.end());
    // How the single instance spells its server's name: the pipe namespace in Windows' form,
    // then the name after a forward slash; and the same wholly in forward slashes.
    const struct {
        const char* what;
        std::string path;
    } spellings[] = {
        {"native namespace", "\\\\.\\pipe\\" + name},
        {"forward slashes", "//./pipe/" + name},
        {"upper case", "\\\\.\\PIPE\\" + name},
    };
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(spelling.what);
        ListeningPipe pipe(L"\\\\.\\pipe\\" + wideName);
        ASSERT_TRUE(pipe.made()) << ::GetLastError();
        EXPECT_EQ(FileIdentity(spelling.path), std::nullopt);
        EXPECT_EQ(pipe.listen(), static_cast<DWORD>(ERROR_IO_PENDING))
            << "the pipe was opened as a client";
    }
}

TEST(Win32PrivateFiles, FileIdentityOfAFileIsTheSameThroughEitherSlash)
{
    wchar_t folder[MAX_PATH] = {};
    ASSERT_GT(::GetTempPathW(MAX_PATH, folder), 0U);
    wchar_t file[MAX_PATH] = {};
    ASSERT_NE(::GetTempFileNameW(folder, L"dwm", 0, file), 0U);
    char utf8[4 * MAX_PATH] = {};
    ASSERT_GT(::WideCharToMultiByte(CP_UTF8, 0, file, -1, utf8, sizeof utf8, nullptr, nullptr), 0);
    const std::string path = utf8;
    std::string forward = path;
    for (char& c : forward) c = c == '\\' ? '/' : c;

    const auto identity = FileIdentity(path);
    const auto throughForward = FileIdentity(forward);
    ::DeleteFileW(file);
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(throughForward, identity);
}

// A second start grants the front to the process that serves the pipe it reached, whose
// window Windows would otherwise only flash on the taskbar. Wine has no such rule to show;
// what can be seen is that the grant goes to the server's process.
TEST(Win32PrivateFiles, TheFrontIsGrantedToTheProcessServingThePipe)
{
    const std::wstring name =
        L"\\\\.\\pipe\\dwellmark-front-" + std::to_wstring(::GetCurrentProcessId());
    ListeningPipe pipe(name);
    ASSERT_TRUE(pipe.made()) << ::GetLastError();
    const HANDLE client = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE) << ::GetLastError();
    EXPECT_EQ(LetPeerComeForward(reinterpret_cast<std::intptr_t>(client)),
              static_cast<long>(::GetCurrentProcessId()));
    ::CloseHandle(client);
    // No pipe at all: nothing is granted.
    EXPECT_EQ(LetPeerComeForward(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)), 0);
}

}  // namespace
}  // namespace dwellmark::platform
