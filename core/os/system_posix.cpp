// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX side of core/os/system.h.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "core/os/system.h"
#include "core/text.h"

namespace dwellmark::core::os {

namespace {

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISFIFO(mode)) return FileKind::Fifo;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    if (S_ISCHR(mode)) return FileKind::CharacterDevice;
    if (S_ISBLK(mode)) return FileKind::BlockDevice;
    return FileKind::Other;
}

FileStatus statusFrom(const struct stat& st)
{
    FileStatus status;
    status.kind = kindOf(st.st_mode);
    status.size = static_cast<std::uint64_t>(st.st_size);
    status.readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    status.keep = static_cast<std::uint32_t>(st.st_mode & 07777);
    return status;
}

int fdOf(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::error_code StatusOf(const std::string& path, FileStatus& status)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return lastError();
    status = statusFrom(st);
    return {};
}

std::error_code WriteAccess(const std::string& path)
{
    if (::access(path.c_str(), W_OK) != 0) return lastError();
    return {};
}

bool IsPlainFile(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsLink(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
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
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return lastError();
    file = File();
    file.handle_ = fd;
    return {};
}

std::error_code File::openForReadingNoLink(const std::string& path, File& file)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return lastError();
    file = File();
    file.handle_ = fd;
    return {};
}

std::error_code File::openForAppending(const std::string& path, File& file)
{
    // O_NONBLOCK: a FIFO without a reader is refused at once (ENXIO) rather than waited on.
    const int fd = ::open(path.c_str(),
                          O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return lastError();
    file = File();
    file.handle_ = fd;
    return {};
}

std::error_code File::createNew(const std::string& path, File& file)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return lastError();
    file = File();
    file.handle_ = fd;
    return {};
}

std::error_code File::status(FileStatus& status) const
{
    struct stat st {};
    if (::fstat(fdOf(handle_), &st) != 0) return lastError();
    status = statusFrom(st);
    return {};
}

std::error_code File::read(char* data, std::size_t most, std::size_t& got)
{
    for (;;) {
        const ssize_t n = ::read(fdOf(handle_), data, most);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return lastError();
        got = static_cast<std::size_t>(n);
        return {};
    }
}

std::error_code File::writeAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fdOf(handle_), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::error_code File::readAt(std::uint64_t offset, char* data, std::size_t most, std::size_t& got)
{
    for (;;) {
        const ssize_t n = ::pread(fdOf(handle_), data, most, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return lastError();
        got = static_cast<std::size_t>(n);
        return {};
    }
}

std::error_code File::truncate(std::uint64_t size)
{
    if (::ftruncate(fdOf(handle_), static_cast<off_t>(size)) != 0) return lastError();
    return {};
}

std::error_code File::seekToEnd()
{
    // Writes of a file opened for appending go to its end anyway.
    if (::lseek(fdOf(handle_), 0, SEEK_END) < 0) return lastError();
    return {};
}

std::error_code File::keepFrom(const FileStatus& old)
{
    if (::fchmod(fdOf(handle_), static_cast<mode_t>(old.keep)) != 0) return lastError();
    return {};
}

std::error_code File::flushToDisk()
{
    if (::fsync(fdOf(handle_)) != 0) return lastError();
    return {};
}

std::error_code File::close()
{
    if (handle_ == kClosed) return {};
    const int fd = fdOf(handle_);
    handle_ = kClosed;
    if (::close(fd) != 0) return lastError();
    return {};
}

std::error_code MoveIntoPlace(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0) return lastError();
    // The rename itself survives a power cut only once its folder is on the disk.
    const int folder = ::open(folderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return {};
}

std::error_code RenameFile(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0) return lastError();
    return {};
}

std::error_code RemoveFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0) return lastError();
    return {};
}

std::error_code FileNamesIn(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return lastError();
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    return {};
}

long CurrentProcessId()
{
    return static_cast<long>(::getpid());
}

bool ProcessRuns(long processId)
{
    // EPERM: it runs, under another user.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

bool AnsiIsUtf8()
{
    return true;
}

bool AppendAnsi(std::string& out, std::u16string_view text)
{
    out += toUtf8(text);
    return true;
}

std::u16string DecodeAnsi(std::string_view bytes)
{
    return fromUtf8(bytes);
}

std::tm LocalTime(std::time_t time)
{
    std::tm local{};
    ::localtime_r(&time, &local);
    return local;
}

void* AllocateBlock(std::size_t bytes, std::size_t alignment)
{
    return alignment ? std::aligned_alloc(alignment, bytes) : std::malloc(bytes);
}

void FreeBlock(void* block)
{
    std::free(block);
}

void AdviseHugePagesOver(void* start, std::size_t bytes)
{
    ::madvise(start, bytes, MADV_HUGEPAGE);
}

}  // namespace dwellmark::core::os
