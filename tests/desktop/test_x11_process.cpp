// SPDX-License-Identifier: GPL-3.0-or-later
// The program path of a process, including programs replaced or removed while they run.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "platform/linux/proc_executable.h"
#include "x11_test_support.h"

namespace dwellmark::test {
namespace {

using platform::procfs::executablePathOfProcess;

class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dwellmark-exe.XXXXXX");
        path_ = mkdtemp(pattern.data());
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

TEST(X11ProcessPath, RunningProgramsIncludingRemovedOnes)
{
    struct Case {
        const char* fileName;
        bool removeWhileRunning;
        const char* expectedFileName;
    };
    const Case cases[] = {
        {"my sleep", false, "my sleep"},
        // Replaced by an upgrade: the kernel shows "my sleep (deleted)".
        {"my sleep", true, "my sleep"},
        // A file that really has the suffix in its name keeps it.
        {"odd (deleted)", false, "odd (deleted)"},
        {"odd (deleted)", true, "odd (deleted)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fileName) + (c.removeWhileRunning ? ", removed" : ""));
        TemporaryFolder folder;
        const std::filesystem::path program = folder.path() / c.fileName;
        std::filesystem::copy_file("/usr/bin/sleep", program);
        ChildProcess process({program.native(), "600"});
        // The child has run the program once /proc names it; until then it is this binary.
        ASSERT_TRUE(waitUntil([&] {
            return executablePathOfProcess(static_cast<uint32_t>(process.pid())) !=
                   ownExecutablePath();
        }));
        if (c.removeWhileRunning) std::filesystem::remove(program);

        EXPECT_EQ(executablePathOfProcess(static_cast<uint32_t>(process.pid())),
                  u16((folder.path() / c.expectedFileName).native()));
    }
}

TEST(X11ProcessPath, NoProcessGivesAnEmptyPath)
{
    pid_t gone = -1;
    {
        ChildProcess shortLived({"/usr/bin/true"});
        gone = shortLived.pid();
    }
    ASSERT_NE(kill(gone, 0), 0);
    EXPECT_EQ(executablePathOfProcess(static_cast<uint32_t>(gone)), u"");
    EXPECT_EQ(executablePathOfProcess(0), u"");
}

}  // namespace
}  // namespace dwellmark::test
