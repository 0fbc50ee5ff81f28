// SPDX-License-Identifier: GPL-3.0-or-later
// A save while another program holds the file open without letting it be deleted, as virus
// scanners, the search indexer and sync clients do for a moment after each write. Wine keeps
// the share modes as Windows does.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "../../core/scratch_folder.h"
#include "core/text_file.h"

namespace dwellmark::core {
namespace {

std::wstring wideOf(const std::string& utf8)
{
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// Holds `path` open for reading, shared for reading and writing but not for deleting, from
// another thread, until `most` has passed or release() is called.
class ScannerHold {
public:
    ScannerHold(const std::string& path, std::chrono::milliseconds most)
    {
        handle_ =
            ::CreateFileW(wideOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        thread_ = std::thread([this, most] {
            std::unique_lock<std::mutex> lock(mutex_);
            released_.wait_for(lock, most, [this] { return release_; });
            ::CloseHandle(handle_);
        });
    }
    ~ScannerHold()
    {
        release();
        thread_.join();
    }
    ScannerHold(const ScannerHold&) = delete;
    ScannerHold& operator=(const ScannerHold&) = delete;

    bool holds() const { return handle_ != INVALID_HANDLE_VALUE; }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::thread thread_;
};

TEST(Win32SaveLocks, ABriefHoldIsWaitedOut)
{
    ScratchFolder folder;
    const std::string path = folder.file("windows.txt");
    WriteFileAtomically(path, "old\r\n");
    ScannerHold hold(path, std::chrono::milliseconds(500));
    ASSERT_TRUE(hold.holds());
    // The hold really refuses a replacing rename, or this test shows nothing.
    const std::string probe = folder.file("probe.txt");
    WriteFileAtomically(probe, "x");
    ASSERT_FALSE(
        ::MoveFileExW(wideOf(probe).c_str(), wideOf(path).c_str(), MOVEFILE_REPLACE_EXISTING));
    ::DeleteFileW(wideOf(probe).c_str());

    EXPECT_NO_THROW(WriteFileAtomically(path, "new\r\n"));
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"windows.txt"});
}

TEST(Win32SaveLocks, AHoldThatOutlastsTheRetriesFailsNamingTheFileAndKeepsTheOldOne)
{
    ScratchFolder folder;
    const std::string path = folder.file("windows.txt");
    WriteFileAtomically(path, "old\r\n");
    ScannerHold hold(path, std::chrono::seconds(10));
    ASSERT_TRUE(hold.holds());

    const auto start = std::chrono::steady_clock::now();
    std::string message;
    try {
        WriteFileAtomically(path, "new\r\n");
    } catch (const FileError& error) {
        message = error.what();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    hold.release();
    ASSERT_FALSE(message.empty()) << "the save went through a file held open";
    EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
    EXPECT_NE(message.find("in use by another program"), std::string::npos) << message;
    // It waited out a brief hold, and gave up long before the hold's end.
    EXPECT_GE(waited, std::chrono::milliseconds(1500));
    EXPECT_LT(waited, std::chrono::seconds(8));
    EXPECT_EQ(ReadFileBytes(path), "old\r\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"windows.txt"});
}

}  // namespace
}  // namespace dwellmark::core
