// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What keeps one user's programs apart from another user's on the same machine: whose a file
// or a connection is, folders no one else can enter, and a lock the system drops with the
// process that held it. Paths are in the system's own encoding.
namespace dwellmark::platform {

using UserId = std::uint32_t;

UserId CurrentUserId();

// The user at the other end of a connected local socket; none when the system does not say.
std::optional<UserId> PeerUserId(std::intptr_t socketDescriptor);

// Lets the process at the other end of a connected local socket (the running Dwellmark a
// second start asks to come forward) bring its window to the front: Windows refuses that to a
// program in the background unless the one the user started grants it. The id of the process
// granted; 0 where there is nothing to grant or it could not be done.
long LetPeerComeForward(std::intptr_t socketDescriptor);

// "device:inode" of what `path` leads to: the same for every path that reaches the same folder
// (a link, a bind mount, another spelling); none when it cannot be looked at.
std::optional<std::string> FileIdentity(const std::string& path);

// Empty when `folder` is a folder (not a link) of the current user that no one else may enter
// or change; otherwise why not, naming the folder. With `create`, a missing folder is made so.
std::string PrivateFolderProblem(const std::string& folder, bool create);

// The user's runtime folder ($XDG_RUNTIME_DIR) when it is absolute and private; else empty.
std::string PrivateRuntimeFolder();

// The folder of the user's own in the temporary folder ($TMPDIR, else /tmp), for where the
// runtime folder is missing. It may not exist, or belong to someone else: check before use.
std::string PrivateTemporaryFolder();

// The lock of a folder: an open file the system locks for as long as this process holds it,
// and frees when the process ends however it ends, so no lock is ever left behind. What the
// file holds does not matter; a lock no process holds is free.
class FileLock {
public:
    enum class Outcome {
        Held,         // this process holds the lock
        Busy,         // another process holds it
        Unavailable,  // no lock file can be made (a read-only folder): nothing is locked
        Refused,      // the path cannot be a lock (no regular file, another user's): see problem
    };

    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Gives the lock up and removes its file.
    ~FileLock();

    // Never waits: a FIFO, a folder or a file of another user in the way is refused at once.
    Outcome tryLock(const std::string& path);
    bool held() const { return fd_ >= 0; }
    // Why the last tryLock was refused or found nothing to lock, naming the path.
    const std::string& problem() const { return problem_; }

private:
    Outcome tryOpenAndLock(const std::string& path);

    int fd_ = -1;
    std::string path_;
    std::string problem_;
};

}  // namespace dwellmark::platform
