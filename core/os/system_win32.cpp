// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows side of core/os/system.h, through the wide (W) functions, so that paths are
// UTF-8 whatever the ANSI code page is. Files are opened as plain handles: no text mode, so
// CR LF goes to disk as it is.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/os/system.h"
#include "core/text.h"

namespace dwellmark::core::os {

namespace {

// The generic error where there is one, so that messages read as on Linux.
std::error_code errorFrom(DWORD error)
{
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_PATHNAME:
            return std::make_error_code(std::errc::no_such_file_or_directory);
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_PRIVILEGE_NOT_HELD:
            return std::make_error_code(std::errc::permission_denied);
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return std::make_error_code(std::errc::file_exists);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return std::make_error_code(std::errc::no_space_on_device);
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return std::make_error_code(std::errc::not_enough_memory);
        case ERROR_WRITE_PROTECT:
            return std::make_error_code(std::errc::read_only_file_system);
        case ERROR_DIRECTORY:
            return std::make_error_code(std::errc::not_a_directory);
        case ERROR_TOO_MANY_OPEN_FILES:
            return std::make_error_code(std::errc::too_many_files_open);
        case ERROR_FILENAME_EXCED_RANGE:
            return std::make_error_code(std::errc::filename_too_long);
        case ERROR_NOT_SAME_DEVICE:
            return std::make_error_code(std::errc::cross_device_link);
        case ERROR_BROKEN_PIPE:
            return std::make_error_code(std::errc::broken_pipe);
        default:
            return {static_cast<int>(error), std::system_category()};
    }
}

std::error_code lastError()
{
    return errorFrom(::GetLastError());
}

std::wstring wide(const std::string& text)
{
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
    return out;
}

// `path` for the W functions. One of MAX_PATH characters or more reaches the file system
// only in the \\?\ form, which every Windows takes whether or not long paths are turned on
// for the program: that form is taken as it stands, so the path goes whole, with backslashes
// and without "." or ".." steps.
std::wstring systemPath(const std::string& path)
{
    std::wstring text = wide(path);
    // Below the shortest limit of the W functions (a folder's MAX_PATH - 12), a path goes as
    // it is.
    constexpr std::size_t kShortEnough = MAX_PATH - 12;
    if (text.size() < kShortEnough) return text;
    if (text.rfind(L"\\\\?\\", 0) == 0 || text.rfind(L"\\\\.\\", 0) == 0) return text;
    const DWORD size = ::GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (size == 0) return text;
    std::wstring full(size, L'\0');
    const DWORD got = ::GetFullPathNameW(text.c_str(), size, full.data(), nullptr);
    if (got == 0 || got >= size) return text;
    full.resize(got);
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string narrow(const wchar_t* text)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();  // the terminating zero
    return out;
}

HANDLE handleOf(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// The attributes a replacement keeps: how the user chose to show the file. Read-only is not
// among them: such a file is never replaced.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::error_code statusOfHandle(HANDLE handle, FileStatus& status)
{
    status = FileStatus();
    switch (::GetFileType(handle)) {
        case FILE_TYPE_DISK:
            break;
        case FILE_TYPE_CHAR:
            status.kind = FileKind::CharacterDevice;
            return {};
        case FILE_TYPE_PIPE:
            status.kind = FileKind::Fifo;
            return {};
        default:
            if (::GetLastError() != NO_ERROR) return lastError();
            status.kind = FileKind::Other;
            return {};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return lastError();
    status.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder
                  : (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)  ? FileKind::CharacterDevice
                                                                     : FileKind::Regular;
    status.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    status.readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    status.keep = info.dwFileAttributes & kKeptAttributes;
    return {};
}

}  // namespace

std::error_code StatusOf(const std::string& path, FileStatus& status)
{
    // Opened for its attributes only, which no share mode of another program refuses and
    // which reads nothing; a folder needs the backup flag to be opened at all.
    const HANDLE handle =
        ::CreateFileW(systemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    const std::error_code error = statusOfHandle(handle, status);
    ::CloseHandle(handle);
    return error;
}

std::error_code WriteAccess(const std::string&)
{
    // The read-only attribute is in FileStatus; what the access lists refuse, the replace
    // reports.
    return {};
}

bool IsPlainFile(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(systemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

namespace {

// A reparse point that stands for another name (a symbolic link, a junction), not one that
// only marks the file (a cloud sync tool's placeholder, deduplication), which is followed.
bool isNameSurrogate(HANDLE handle)
{
    FILE_ATTRIBUTE_TAG_INFO info{};
    return ::GetFileType(handle) == FILE_TYPE_DISK &&
           ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info) &&
           (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           IsReparseTagNameSurrogate(info.ReparseTag);
}

}  // namespace

bool IsLink(const std::string& path)
{
    const HANDLE handle = ::CreateFileW(
        wide(path).c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool link = isNameSurrogate(handle);
    ::CloseHandle(handle);
    return link;
}

File::~File()
{
    (void)close();
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        (void)close();
        handle_ = other.handle_;
        other.handle_ = kClosed;
    }
    return *this;
}

std::error_code File::openForReading(const std::string& path, File& file)
{
    // Others may go on writing, renaming or removing the file while it is read, as on Linux.
    // Opening a pipe or a device never waits; status() tells them apart.
    const HANDLE handle =
        ::CreateFileW(systemPath(path).c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    file = File();
    file.handle_ = reinterpret_cast<std::intptr_t>(handle);
    return {};
}

namespace {

// Opens `path` without following a link at it: a symbolic link or a junction is refused as
// O_NOFOLLOW refuses it; a reparse point that only marks the file is opened as usual.
std::error_code openNoLink(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                           DWORD flags, HANDLE& handle)
{
    const std::wstring name = wide(path);
    handle = ::CreateFileW(name.c_str(), access, share, nullptr, disposition,
                           flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (::GetFileType(handle) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info) ||
        (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return {};
    }
    ::CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    if (IsReparseTagNameSurrogate(info.ReparseTag))
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    handle = ::CreateFileW(name.c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    return {};
}

}  // namespace

std::error_code File::openForReadingNoLink(const std::string& path, File& file)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (const std::error_code error =
            openNoLink(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, handle)) {
        return error;
    }
    file = File();
    file.handle_ = reinterpret_cast<std::intptr_t>(handle);
    return {};
}

std::error_code File::openForAppending(const std::string& path, File& file)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (const std::error_code error =
            openNoLink(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, handle)) {
        return error;
    }
    file = File();
    file.handle_ = reinterpret_cast<std::intptr_t>(handle);
    return file.seekToEnd();
}

std::error_code File::createNew(const std::string& path, File& file)
{
    const HANDLE handle = ::CreateFileW(systemPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    file = File();
    file.handle_ = reinterpret_cast<std::intptr_t>(handle);
    return {};
}

std::error_code File::status(FileStatus& status) const
{
    return statusOfHandle(handleOf(handle_), status);
}

std::error_code File::read(char* data, std::size_t most, std::size_t& got)
{
    DWORD n = 0;
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(most, 1u << 30));
    if (!::ReadFile(handleOf(handle_), data, ask, &n, nullptr)) {
        // The writer of a pipe has gone: its end, as on Linux.
        if (::GetLastError() == ERROR_BROKEN_PIPE) {
            got = 0;
            return {};
        }
        return lastError();
    }
    got = n;
    return {};
}

std::error_code File::writeAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(handleOf(handle_), bytes.data(), ask, &written, nullptr)) {
            return lastError();
        }
        bytes.remove_prefix(written);
    }
    return {};
}

std::error_code File::readAt(std::uint64_t offset, char* data, std::size_t most, std::size_t& got)
{
    // A read at an offset moves the file pointer: it is put back at the end, where writes go.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(most, 1u << 30));
    if (!::ReadFile(handleOf(handle_), data, ask, &n, &at) && ::GetLastError() != ERROR_HANDLE_EOF)
        return lastError();
    got = n;
    return seekToEnd();
}

std::error_code File::truncate(std::uint64_t size)
{
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(handleOf(handle_), to, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(handleOf(handle_))) {
        return lastError();
    }
    return {};
}

std::error_code File::seekToEnd()
{
    LARGE_INTEGER none{};
    if (!::SetFilePointerEx(handleOf(handle_), none, nullptr, FILE_END)) return lastError();
    return {};
}

std::error_code File::keepFrom(const FileStatus& old)
{
    if (old.keep == 0) return {};
    FILE_BASIC_INFO info{};
    if (!::GetFileInformationByHandleEx(handleOf(handle_), FileBasicInfo, &info, sizeof info)) {
        return lastError();
    }
    info.FileAttributes = (info.FileAttributes & ~kKeptAttributes) | old.keep;
    if (!::SetFileInformationByHandle(handleOf(handle_), FileBasicInfo, &info, sizeof info)) {
        return lastError();
    }
    return {};
}

std::error_code File::flushToDisk()
{
    if (!::FlushFileBuffers(handleOf(handle_))) return lastError();
    return {};
}

std::error_code File::close()
{
    if (handle_ == kClosed) return {};
    const HANDLE handle = handleOf(handle_);
    handle_ = kClosed;
    if (!::CloseHandle(handle)) return lastError();
    return {};
}

namespace {

class InUseCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "dwellmark.in_use"; }
    std::string message(int) const override { return "It is in use by another program"; }
};

// A file that another program holds open and will not let be replaced.
std::error_code inUseError()
{
    static const InUseCategory category;
    return {1, category};
}

}  // namespace

std::error_code MoveIntoPlace(const std::string& from, const std::string& to)
{
    // One rename on the volume that takes the old file's place, returning once it is on the
    // disk. (ReplaceFileW would keep more of the old file, but in several steps.)
    //
    // Virus scanners, the search indexer and sync clients open a freshly written file for a
    // moment without letting it be deleted, and a replacing rename then fails with a sharing
    // violation or "access denied". Such a rename is tried again for about two seconds; the
    // read-only file, the one real refusal that looks the same, was turned away before.
    const std::wstring source = systemPath(from);
    const std::wstring target = systemPath(to);
    const ULONGLONG deadline = ::GetTickCount64() + 2000;
    DWORD pause = 10;
    for (;;) {
        if (::MoveFileExW(source.c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return {};
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
            error != ERROR_LOCK_VIOLATION) {
            return errorFrom(error);
        }
        if (::GetTickCount64() >= deadline) return inUseError();
        ::Sleep(pause);
        pause = std::min<DWORD>(pause * 2, 250);
    }
}

std::error_code RenameFile(const std::string& from, const std::string& to)
{
    if (!::MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return lastError();
    }
    return {};
}

std::error_code RemoveFile(const std::string& path)
{
    if (!::DeleteFileW(systemPath(path).c_str())) return lastError();
    return {};
}

std::error_code FileNamesIn(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '/' && pattern.back() != '\\') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(systemPath(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // An empty listing is no error; every folder but a drive's root has "." at least.
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? std::error_code() : lastError();
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(narrow(found.cFileName));
    } while (::FindNextFileW(search, &found));
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    return error == ERROR_NO_MORE_FILES ? std::error_code() : errorFrom(error);
}

long CurrentProcessId()
{
    return static_cast<long>(::GetCurrentProcessId());
}

bool ProcessRuns(long processId)
{
    if (processId <= 0) return false;
    const HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
    if (!process) {
        // Refused: it runs, under another user. Otherwise there is no such process.
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    // A process that has ended stays openable while someone holds a handle to it.
    DWORD exitCode = 0;
    const bool running = ::GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
}

bool AnsiIsUtf8()
{
    return ::GetACP() == CP_UTF8;
}

bool AppendAnsi(std::string& out, std::u16string_view text)
{
    if (text.empty()) return true;
    const UINT codePage = ::GetACP();
    if (codePage == CP_UTF8) {
        out += toUtf8(text);
        return true;
    }
    const auto* units = reinterpret_cast<const wchar_t*>(text.data());
    const int size = static_cast<int>(text.size());
    // No best fit: a character the code page lacks must not turn into a look-alike (ä into a)
    // or '?', which would read back as another text.
    BOOL usedDefault = FALSE;
    const int n = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, units, size, nullptr, 0,
                                        nullptr, &usedDefault);
    if (n <= 0 || usedDefault) return false;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(n));
    ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, units, size, out.data() + start, n,
                          nullptr, &usedDefault);
    return true;
}

std::u16string DecodeAnsi(std::string_view bytes)
{
    if (bytes.empty()) return {};
    const UINT codePage = ::GetACP();
    if (codePage == CP_UTF8) return fromUtf8(bytes);
    const int size = static_cast<int>(bytes.size());
    const int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    if (n <= 0) return std::u16string(bytes.size(), u'\uFFFD');
    std::u16string text(static_cast<std::size_t>(n), u'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()),
                          n);
    return text;
}

std::tm LocalTime(std::time_t time)
{
    std::tm local{};
    ::localtime_s(&local, &time);
    return local;
}

void* AllocateBlock(std::size_t bytes, std::size_t alignment)
{
    // The C runtime has no aligned_alloc, and its aligned blocks need their own free.
    return ::_aligned_malloc(bytes, std::max<std::size_t>(alignment, alignof(std::max_align_t)));
}

void FreeBlock(void* block)
{
    ::_aligned_free(block);
}

void AdviseHugePagesOver(void*, std::size_t)
{
    // Large pages on Windows need a privilege users do not have; the advice is only advice.
}

}  // namespace dwellmark::core::os
