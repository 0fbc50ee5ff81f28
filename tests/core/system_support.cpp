// SPDX-License-Identifier: GPL-3.0-or-later
#include "system_support.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <stdexcept>
#else
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#endif

#ifdef _WIN32

namespace {

std::wstring wide(const std::string& text)
{
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// A child that never runs a single instruction: cmd.exe started suspended.
PROCESS_INFORMATION startSuspendedChild()
{
    wchar_t system[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    std::wstring command = std::wstring(system, length) + L"\\cmd.exe";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!::CreateProcessW(command.c_str(), nullptr, nullptr, nullptr, FALSE,
                          CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                          &child)) {
        throw std::runtime_error("cannot start a child process");
    }
    ::CloseHandle(child.hThread);
    return child;
}

}  // namespace

long ThisProcessId()
{
    return static_cast<long>(::GetCurrentProcessId());
}

long EndedProcessId()
{
    const PROCESS_INFORMATION child = startSuspendedChild();
    ::TerminateProcess(child.hProcess, 0);
    ::WaitForSingleObject(child.hProcess, INFINITE);
    // With the last handle closed, nothing holds on to the ended process.
    ::CloseHandle(child.hProcess);
    return static_cast<long>(child.dwProcessId);
}

RunningProcess::RunningProcess()
{
    const PROCESS_INFORMATION child = startSuspendedChild();
    id_ = static_cast<long>(child.dwProcessId);
    handle_ = child.hProcess;
}

RunningProcess::~RunningProcess()
{
    ::TerminateProcess(handle_, 0);
    ::WaitForSingleObject(handle_, INFINITE);
    ::CloseHandle(handle_);
}

HeldWithoutSharing::HeldWithoutSharing(const std::string& path)
    : handle_(::CreateFileW(wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr))
{
}

HeldWithoutSharing::~HeldWithoutSharing()
{
    if (isOpen()) ::CloseHandle(handle_);
}

bool HeldWithoutSharing::isOpen() const
{
    return handle_ != INVALID_HANDLE_VALUE;
}

PipeServer::PipeServer()
    : path_("\\\\.\\pipe\\dwellmark-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(::GetTickCount64())),
      handles_(kInstances, nullptr)
{
    // Every look at the pipe (a status, an open) takes one instance as a client would.
    for (void*& handle : handles_) {
        handle = ::CreateNamedPipeW(wide(path_).c_str(), PIPE_ACCESS_OUTBOUND,
                                    PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 4096,
                                    4096, 0, nullptr);
    }
}

PipeServer::~PipeServer()
{
    close();
}

bool PipeServer::isOpen() const
{
    for (void* handle : handles_) {
        if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return false;
    }
    return true;
}

void PipeServer::close()
{
    for (void*& handle : handles_) {
        if (handle != INVALID_HANDLE_VALUE && handle != nullptr) ::CloseHandle(handle);
        handle = nullptr;
    }
}

#else

long ThisProcessId()
{
    return static_cast<long>(::getpid());
}

long EndedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    if (child < 0 || ::waitpid(child, nullptr, 0) != child) {
        throw std::runtime_error("cannot run a child process");
    }
    return static_cast<long>(child);
}

// The parent: it runs as long as this test does.
RunningProcess::RunningProcess() : id_(static_cast<long>(::getppid())) {}

RunningProcess::~RunningProcess() = default;

#endif
