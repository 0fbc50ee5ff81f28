// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The core's only door to the operating system: file status, reading and creating files,
// replacing one file by another, folder listings, process ids and the local time.
// system_posix.cpp and system_win32.cpp implement it; the build compiles the one of its
// target. Nothing else in core/ includes a system header: new code that needs the file system
// or the clock's local time uses these.
//
// Paths are UTF-8 on every system (the Windows side converts them for the wide W functions, so
// a name such as "Klänge" survives any code page). Errors are std::error_code values of the
// generic category where the system's error has one (a missing file is
// std::errc::no_such_file_or_directory on both), so messages read the same everywhere.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace dwellmark::core::os {

enum class FileKind {
    Regular,
    Folder,
    Fifo,  // also a Windows pipe
    Socket,
    CharacterDevice,  // also a Windows console or NUL
    BlockDevice,
    Other,
};

struct FileStatus {
    FileKind kind = FileKind::Other;
    std::uint64_t size = 0;
    // Nobody may write it: no write permission bit (which holds even for root), or the
    // read-only attribute of Windows.
    bool readOnly = false;
    // What a replacement of the file carries over (permission bits, or the hidden and system
    // attributes of Windows), for File::keepFrom.
    std::uint32_t keep = 0;
};

// What `path` names, following links.
std::error_code StatusOf(const std::string& path, FileStatus& status);
// Why this process may not write the file at `path` beyond its readOnly status (the POSIX
// access rights of another owner, say); empty when it may, or the system has nothing to say.
std::error_code WriteAccess(const std::string& path);
// A plain regular file, not reached through a link.
bool IsPlainFile(const std::string& path);
// `path` itself is a symbolic link, or on Windows a reparse point (a junction among them).
// False for a missing path.
bool IsLink(const std::string& path);

// An open file, closed when it goes.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = kClosed; }
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens for reading without blocking: a FIFO or a device is opened (or refused) at once,
    // never waited on, so that status() can tell what it is.
    static std::error_code openForReading(const std::string& path, File& file);
    // The same, but a link at `path` itself (a reparse point on Windows) is not followed:
    // std::errc::too_many_symbolic_link_levels.
    static std::error_code openForReadingNoLink(const std::string& path, File& file);
    // Opens a file to read it and to add to its end, created when missing; a link at `path`
    // itself is refused as by openForReadingNoLink, and a FIFO is never waited on.
    static std::error_code openForAppending(const std::string& path, File& file);
    // Creates a new file for writing; std::errc::file_exists when the name is taken.
    static std::error_code createNew(const std::string& path, File& file);

    bool isOpen() const { return handle_ != kClosed; }
    std::error_code status(FileStatus& status) const;
    // Up to `most` bytes into `data`; 0 in `got` at the end of the file.
    std::error_code read(char* data, std::size_t most, std::size_t& got);
    std::error_code writeAll(std::string_view bytes);
    // Up to `most` bytes from `offset` on, without moving the file's position.
    std::error_code readAt(std::uint64_t offset, char* data, std::size_t most, std::size_t& got);
    // Cuts the file to `size` bytes; the next write goes to its new end.
    std::error_code truncate(std::uint64_t size);
    // The next write goes to the end of the file.
    std::error_code seekToEnd();
    // Gives the file what `old` had that a replacement should keep (see FileStatus::keep).
    std::error_code keepFrom(const FileStatus& old);
    // Waits until what was written is on the disk.
    std::error_code flushToDisk();
    // Closes the file; its error is that of the last write the system had held back.
    std::error_code close();

private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t handle_ = kClosed;  // a file descriptor or a Windows HANDLE
};

// Renames `from` to `to`, putting it in place of a file already there in one step (never a
// moment without either), and waits until the rename is on the disk.
std::error_code MoveIntoPlace(const std::string& from, const std::string& to);
// Renames `from` to `to`; the caller has made sure that `to` is free.
std::error_code RenameFile(const std::string& from, const std::string& to);
std::error_code RemoveFile(const std::string& path);
// The names in `folder` (without "." and ".."), in no particular order.
std::error_code FileNamesIn(const std::string& folder, std::vector<std::string>& names);

long CurrentProcessId();
// Whether a process with this id runs, also one of another user.
bool ProcessRuns(long processId);

// The "ANSI code page" of data files without a byte-order mark: UTF-8 on POSIX systems, the
// system's own code page (GetACP) on Windows.
bool AnsiIsUtf8();
// Appends `text` in the ANSI code page to `out`. False, with `out` as it was, when a character
// has no form there (never on a UTF-8 code page, where a lone surrogate becomes U+FFFD).
bool AppendAnsi(std::string& out, std::u16string_view text);
// Bytes of the ANSI code page as text; an ill-formed sequence becomes U+FFFD.
std::u16string DecodeAnsi(std::string_view bytes);

// The local time of `time` in the system's time zone.
std::tm LocalTime(std::time_t time);

// A block of `bytes` at an address that is a multiple of `alignment` (a power of two; 0 for
// malloc's own), or nullptr; only FreeBlock frees it.
void* AllocateBlock(std::size_t bytes, std::size_t alignment);
void FreeBlock(void* block);

// Advice only: asks for huge pages behind the whole huge pages from `start` on (aligned to
// them), where the system has them; elsewhere nothing happens.
void AdviseHugePagesOver(void* start, std::size_t bytes);

}  // namespace dwellmark::core::os
