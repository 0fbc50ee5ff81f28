// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the core's tests need of the system beyond files: processes that ended or run, and on
// Windows a file held open by "another program" and a pipe.
#include <cstddef>
#include <string>
#include <vector>

long ThisProcessId();

// The id of a process that has surely ended: a child that was waited for.
long EndedProcessId();

// A process other than this one that runs while this object lives.
class RunningProcess {
public:
    RunningProcess();
    ~RunningProcess();
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;
    long id() const { return id_; }

private:
    long id_ = 0;
    [[maybe_unused]] void* handle_ = nullptr;  // Windows: the child's process handle
};

#ifdef _WIN32
// The file at `path` open for reading without sharing, as another program may hold it:
// nobody else can read, write, rename or remove it meanwhile.
class HeldWithoutSharing {
public:
    explicit HeldWithoutSharing(const std::string& path);
    ~HeldWithoutSharing();
    HeldWithoutSharing(const HeldWithoutSharing&) = delete;
    HeldWithoutSharing& operator=(const HeldWithoutSharing&) = delete;
    bool isOpen() const;

private:
    void* handle_;
};

// A named pipe's server end with many instances and no client yet: a path that is no file.
class PipeServer {
public:
    PipeServer();
    ~PipeServer();
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;
    const std::string& path() const { return path_; }
    bool isOpen() const;
    // Closes the server end, which ends any read from the pipe.
    void close();

private:
    static constexpr std::size_t kInstances = 32;
    std::string path_;
    std::vector<void*> handles_;
};
#endif
