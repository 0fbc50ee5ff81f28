// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/private_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dwellmark::platform {

namespace {

std::string quoted(const std::string& path)
{
    return '"' + path + '"';
}

std::string errorText(int error)
{
    return std::strerror(error);
}

std::string octal(unsigned mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777U);
    return text;
}

// What a file that is not a regular one is, for a message.
std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "a device";
}

// Whether the open file `fd` is still the one `path` names: a holder that ends removes the
// file, and one locked after that is no lock anyone else can find.
bool stillAt(int fd, const std::string& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

int openNoFollow(const std::string& path, int access, int create = 0)
{
    return ::open(path.c_str(), access | create | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
}

}  // namespace

UserId CurrentUserId()
{
    return static_cast<UserId>(::getuid());
}

std::optional<UserId> PeerUserId(std::intptr_t socketDescriptor)
{
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &size) != 0 ||
        size != sizeof credentials) {
        return std::nullopt;
    }
    return static_cast<UserId>(credentials.uid);
}

long LetPeerComeForward(std::intptr_t)
{
    // Any program may raise its window here; the window manager decides.
    return 0;
}

std::optional<std::string> FileIdentity(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino);
}

std::string PrivateFolderProblem(const std::string& folder, bool create)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT || !create)
            return "cannot use " + quoted(folder) + ": " + errorText(errno);
        // Made with no rights for others from the start; one that someone else made first is
        // looked at below like any other.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return "cannot create " + quoted(folder) + ": " + errorText(errno);
        }
        if (::lstat(folder.c_str(), &info) != 0) {
            return "cannot use " + quoted(folder) + ": " + errorText(errno);
        }
    }
    if (!S_ISDIR(info.st_mode))
        return quoted(folder) + " is " + kindOf(info.st_mode) + ", no folder";
    if (info.st_uid != ::getuid()) {
        return quoted(folder) + " belongs to another user (" + std::to_string(info.st_uid) + ')';
    }
    if ((info.st_mode & 077) != 0) {
        return quoted(folder) + " is open to other users (mode " + octal(info.st_mode) + ')';
    }
    return {};
}

std::string PrivateRuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return {};
    char real[PATH_MAX];
    if (!::realpath(runtime, real)) return {};
    return PrivateFolderProblem(real, false).empty() ? std::string(real) : std::string();
}

std::string PrivateTemporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/dwellmark-" + std::to_string(::getuid());
}

FileLock::~FileLock()
{
    if (fd_ < 0) return;
    // Removed while still locked, and only if it is still the file this process locked.
    if (stillAt(fd_, path_)) ::unlink(path_.c_str());
    ::close(fd_);
}

FileLock::Outcome FileLock::tryLock(const std::string& path)
{
    if (held()) return Outcome::Held;
    problem_.clear();
    // A holder that ends removes its file: a start that opened it just before then locks a
    // file no longer there, and tries again with the one now at the path.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const Outcome outcome = tryOpenAndLock(path);
        if (outcome != Outcome::Held) return outcome;
        if (stillAt(fd_, path)) {
            path_ = path;
            // For whoever looks: which process holds it. Nothing reads it back.
            const std::string note = std::to_string(::getpid()) + '\n';
            if (::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, note.data(), note.size(), 0) < 0) {
                // A lock opened only for reading (another user's file) keeps what it holds.
            }
            return Outcome::Held;
        }
        ::close(fd_);
        fd_ = -1;
    }
    return Outcome::Busy;
}

FileLock::Outcome FileLock::tryOpenAndLock(const std::string& path)
{
    const std::string refusal = "; remove it to start Dwellmark on this folder";
    struct stat info {};
    // Anything but a regular file is refused before it is opened: opening a FIFO or a device
    // may wait or do something.
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        problem_ = "the lock file " + quoted(path) + " is " + kindOf(info.st_mode) +
                   ", not a regular file" + refusal;
        return Outcome::Refused;
    }
    int fd = openNoFollow(path, O_RDWR, O_CREAT);
    if (fd < 0 && (errno == EACCES || errno == EPERM) && ::lstat(path.c_str(), &info) == 0) {
        if (info.st_uid == ::getuid()) {
            // The user's own lock made unreadable: give it the rights a lock file needs.
            if (::chmod(path.c_str(), 0600) == 0) fd = openNoFollow(path, O_RDWR);
        } else {
            // Another user's file: a lock can be held on it through reading alone.
            fd = openNoFollow(path, O_RDONLY);
            if (fd < 0) {
                problem_ = "the lock file " + quoted(path) + " belongs to another user (" +
                           std::to_string(info.st_uid) + ") and cannot be opened" + refusal;
                return Outcome::Refused;
            }
        }
    }
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP) {
            problem_ = "the lock file " + quoted(path) + " is a symbolic link" + refusal;
            return Outcome::Refused;
        }
        problem_ = "cannot create the lock file " + quoted(path) + ": " + errorText(error);
        return Outcome::Unavailable;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        problem_ = "the lock file " + quoted(path) + " is not a regular file" + refusal;
        return Outcome::Refused;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Outcome::Busy;
        problem_ = "cannot lock " + quoted(path) + ": " + errorText(error);
        return Outcome::Unavailable;
    }
    fd_ = fd;
    return Outcome::Held;
}

}  // namespace dwellmark::platform
