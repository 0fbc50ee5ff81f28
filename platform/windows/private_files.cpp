// SPDX-License-Identifier: GPL-3.0-or-later
// Windows keeps users apart by the security id in each process's token, and gives every folder
// under the user's profile to that user alone; a file opened with no sharing and removed on
// close is a lock the system drops with the process.
#include "platform/private_files.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cctype>
#include <string_view>
#include <vector>

namespace dwellmark::platform {

namespace {

// Paths come in UTF-8, as everywhere between the program and the core: the ANSI code page
// cannot hold every name a user's folder may have.
std::wstring wide(const std::string& path)
{
    if (path.empty()) return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), text.data(), size);
    return text;
}

std::string quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

std::string errorText(DWORD error)
{
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string said = length ? std::string(text, length) : "error " + std::to_string(error);
    if (text) LocalFree(text);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == '.'))
        said.pop_back();
    return said;
}

// The user of a process's token, folded into a number (FNV-1a over the security id).
std::optional<UserId> userOfProcess(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    std::optional<UserId> user;
    if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
        const auto* bytes = static_cast<const unsigned char*>(sid);
        UserId hash = 2166136261U;
        for (DWORD i = 0; i < GetLengthSid(sid); ++i) hash = (hash ^ bytes[i]) * 16777619U;
        user = hash;
    }
    CloseHandle(token);
    return user;
}

// Whether `path` is in the named-pipe namespace (\\.\pipe\), spelt with either slash.
bool namesPipe(const std::string& path)
{
    constexpr std::string_view kPipes = "\\\\.\\pipe\\";
    if (path.size() < kPipes.size()) return false;
    for (std::size_t i = 0; i < kPipes.size(); ++i) {
        const char c = path[i] == '/' ? '\\' : path[i];
        if (std::tolower(static_cast<unsigned char>(c)) != kPipes[i]) return false;
    }
    return true;
}

}  // namespace

UserId CurrentUserId()
{
    return userOfProcess(GetCurrentProcess()).value_or(0);
}

std::optional<UserId> PeerUserId(std::intptr_t socketDescriptor)
{
    const auto pipe = reinterpret_cast<HANDLE>(socketDescriptor);
    DWORD flags = 0;
    if (!GetNamedPipeInfo(pipe, &flags, nullptr, nullptr, nullptr)) return std::nullopt;
    ULONG pid = 0;
    const BOOL known = (flags & PIPE_SERVER_END) ? GetNamedPipeClientProcessId(pipe, &pid)
                                                 : GetNamedPipeServerProcessId(pipe, &pid);
    if (!known) return std::nullopt;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return std::nullopt;
    const std::optional<UserId> user = userOfProcess(process);
    CloseHandle(process);
    return user;
}

long LetPeerComeForward(std::intptr_t socketDescriptor)
{
    ULONG pid = 0;
    if (!GetNamedPipeServerProcessId(reinterpret_cast<HANDLE>(socketDescriptor), &pid)) return 0;
    return AllowSetForegroundWindow(pid) ? static_cast<long>(pid) : 0;
}

std::optional<std::string> FileIdentity(const std::string& path)
{
    // Opening a pipe's name connects to it: the local server on that name would take a client
    // that never speaks (the single-instance watch looks every few seconds). A pipe has no file
    // behind it to tell apart anyway.
    if (namesPipe(path)) return std::nullopt;
    HANDLE file =
        CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!known) return std::nullopt;
    const unsigned long long index =
        (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(index);
}

std::string PrivateFolderProblem(const std::string& folder, bool create)
{
    if (folder.empty()) return "there is no private folder for Dwellmark's socket";
    const std::wstring path = wide(folder);
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES && create && CreateDirectoryW(path.c_str(), nullptr))
        attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return "cannot use the folder " + quoted(folder) + ": " + errorText(GetLastError());
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return quoted(folder) + " is not a folder";
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return quoted(folder) + " is a link";
    return {};
}

std::string PrivateRuntimeFolder()
{
    // The named-pipe namespace stands for the runtime folder: a local server's name there
    // carries the user, so that two users' trackers of one shared folder never meet.
    return "\\\\.\\pipe\\dwellmark-" + std::to_string(CurrentUserId());
}

std::string PrivateTemporaryFolder()
{
    return {};
}

FileLock::~FileLock()
{
    // The file goes with its handle (it was opened to be removed on close).
    if (fd_ >= 0) _close(fd_);
}

FileLock::Outcome FileLock::tryLock(const std::string& path)
{
    if (held()) return Outcome::Held;
    return tryOpenAndLock(path);
}

FileLock::Outcome FileLock::tryOpenAndLock(const std::string& path)
{
    problem_.clear();
    const std::string refusal = "; remove it to start Dwellmark on this folder";
    const std::wstring name = wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        problem_ = "the lock file " + quoted(path) + " is a folder or a link, not a regular file" +
                   refusal;
        return Outcome::Refused;
    }
    // No sharing: a second open fails while this one lives, and the system closes it (and so
    // removes the file) however the process ends.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Held, or removed by its holder but not yet gone.
        if (error == ERROR_SHARING_VIOLATION) return Outcome::Busy;
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            !(attributes & FILE_ATTRIBUTE_READONLY)) {
            return Outcome::Busy;
        }
        problem_ = "cannot create the lock file " + quoted(path) + ": " + errorText(error);
        return Outcome::Unavailable;
    }
    // For whoever looks: which process holds it. Nothing reads it back.
    const std::string note = std::to_string(GetCurrentProcessId()) + "\r\n";
    DWORD written = 0;
    WriteFile(file, note.data(), static_cast<DWORD>(note.size()), &written, nullptr);
    fd_ = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_BINARY);
    if (fd_ < 0) {
        CloseHandle(file);
        problem_ = "cannot lock " + quoted(path);
        return Outcome::Unavailable;
    }
    path_ = path;
    return Outcome::Held;
}

}  // namespace dwellmark::platform
