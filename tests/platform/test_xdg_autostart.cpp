// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/text.h"
#include "platform/linux/xdg_autostart.h"

namespace fs = std::filesystem;
using dwellmark::core::fromUtf8;
using dwellmark::core::toUtf8;
namespace XdgAutostart = dwellmark::platform::XdgAutostart;

namespace {

std::optional<std::string> savedEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restoreEnv(const char* name, const std::optional<std::string>& value)
{
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

// Most cases are about the program path alone.
std::u16string writeProgram(const std::u16string& program)
{
    return XdgAutostart::writeCommand({program, {}});
}

std::u16string readProgram()
{
    return XdgAutostart::readCommand().program;
}

// Each test gets its own config folder through XDG_CONFIG_HOME (and its own HOME).
class XdgAutostartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/dwellmark-autostart.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        config_ = root_ / "config";
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        ::setenv("HOME", (root_ / "home").c_str(), 1);
    }
    void TearDown() override
    {
        restoreEnv("XDG_CONFIG_HOME", savedConfig_);
        restoreEnv("HOME", savedHome_);
        fs::remove_all(root_);
    }

    fs::path entryFile() const { return config_ / "autostart" / "dwellmark.desktop"; }
    void writeEntry(const std::string& text) const
    {
        fs::create_directories(entryFile().parent_path());
        std::ofstream(entryFile(), std::ios::binary) << text;
    }
    std::string entryText() const
    {
        std::ifstream in(entryFile(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path root_;
    fs::path config_;

private:
    std::optional<std::string> savedConfig_ = savedEnv("XDG_CONFIG_HOME");
    std::optional<std::string> savedHome_ = savedEnv("HOME");
};

}  // namespace

TEST_F(XdgAutostartTest, EntryLiesInTheAutostartFolderOfTheConfigHome)
{
    EXPECT_EQ(XdgAutostart::entryPath(), entryFile().string());
    // Unset or relative: the default beside HOME.
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(XdgAutostart::entryPath(),
              (root_ / "home/.config/autostart/dwellmark.desktop").string());
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(XdgAutostart::entryPath(),
              (root_ / "home/.config/autostart/dwellmark.desktop").string());
}

TEST_F(XdgAutostartTest, WrittenPathsReadBackExactly)
{
    const char* paths[] = {
        "/opt/dwellmark/dwellmark",
        "/opt/My Apps/Dwellmark/dwellmark",
        "/home/ann/it's \"quoted\"/dwellmark",
        "/home/ann/$HOME `id` a\\b/dwellmark",
        "/home/ann/100% done;&|<>*?#~/dwellmark",
        "/home/ann/tab\there/new\nline/dwellmark",
        "/home/ann/Zeitmesser \xc3\xbc\xe2\x82\xac/dwellmark",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        ASSERT_EQ(toUtf8(writeProgram(fromUtf8(path))), "");
        EXPECT_EQ(toUtf8(readProgram()), path);
    }
    // Case is kept as written; comparing with the running program is the caller's business.
    ASSERT_EQ(toUtf8(writeProgram(u"/Opt/Dwellmark")), "");
    EXPECT_EQ(readProgram(), u"/Opt/Dwellmark");
    EXPECT_NE(readProgram(), u"/opt/dwellmark");
}

TEST_F(XdgAutostartTest, ArgumentsAreQuotedAndReadBackExactly)
{
    const char* folders[] = {"/srv/data", "/home/ann/My Data", "/home/ann/$HOME `id` \"q\" a\\b",
                             "/home/ann/100% done;&|<>*?#~", "/home/ann/Zeit \xc3\xbc"};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        const dwellmark::platform::AutostartCommand command{u"/opt/My Apps/dwellmark",
                                                            {u"--data-dir", fromUtf8(folder)}};
        ASSERT_EQ(toUtf8(XdgAutostart::writeCommand(command)), "");
        EXPECT_TRUE(XdgAutostart::readCommand() == command) << entryText();
    }
    EXPECT_NE(entryText().find("\nExec=\"/opt/My Apps/dwellmark\" \"--data-dir\" \"/home/ann/Zeit"),
              std::string::npos)
        << entryText();
}

TEST_F(XdgAutostartTest, ExecLineIsQuotedAndEscapedForLaunchers)
{
    ASSERT_EQ(toUtf8(writeProgram(u"/opt/My Apps/dwellmark")), "");
    const std::string text = entryText();
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExec=\"/opt/My Apps/dwellmark\"\n"), std::string::npos) << text;

    // "$" and "\" are escaped for the argument and again for the string value; "%" doubled.
    ASSERT_EQ(toUtf8(writeProgram(u"/a$b\\c 5%/d")), "");
    EXPECT_NE(entryText().find("\nExec=\"/a\\\\$b\\\\\\\\c 5%%/d\"\n"), std::string::npos)
        << entryText();
}

TEST_F(XdgAutostartTest, EntryPassesTheDesktopEntryValidator)
{
    // desktop-file-utils comes with scripts/install-deps test.
    ASSERT_EQ(std::system("command -v desktop-file-validate >/dev/null 2>&1"), 0)
        << "desktop-file-validate is not installed";
    for (const char* path :
         {"/opt/My Apps/dwellmark", "/home/ann/$HOME `id` 100% a\\b/dwellmark"}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(toUtf8(writeProgram(fromUtf8(path))), "");
        const std::string validate = "desktop-file-validate '" + entryFile().string() + "' >'" +
                                     (root_ / "out").string() + "' 2>&1";
        const int status = std::system(validate.c_str());
        std::ifstream out(root_ / "out");
        std::ostringstream said;
        said << out.rdbuf();
        EXPECT_EQ(status, 0) << said.str() << entryText();
        // Hints count too: the validator prints nothing for a clean entry.
        EXPECT_EQ(said.str(), "") << entryText();
        EXPECT_NE(entryText().find("\nIcon=dwellmark\n"), std::string::npos) << entryText();
        EXPECT_NE(entryText().find("\nComment="), std::string::npos) << entryText();
    }
}

TEST_F(XdgAutostartTest, ReadsEntriesWrittenByHand)
{
    struct HandEntry {
        const char* text;
        const char* program;
        std::vector<std::u16string> arguments = {};
    };
    const HandEntry entries[] = {
        // Unquoted, as an older entry may hold it: the whole value is the path.
        {"[Desktop Entry]\nType=Application\nExec=/opt/My Apps/dwellmark\n",
         "/opt/My Apps/dwellmark"},
        {"[Desktop Entry]\r\nExec = /opt/dwellmark/dwellmark\r\n", "/opt/dwellmark/dwellmark"},
        // Quoted with arguments after it; single-level escapes as hand-written files have them.
        {"[Desktop Entry]\nExec=\"/opt/x \\\"y\\\"/dwellmark\" --flag\n",
         "/opt/x \"y\"/dwellmark",
         {u"--flag"}},
        {"[Desktop Entry]\nExec=\"/opt/dwellmark\"  --data-dir \"/srv/a b\" 5%%\n",
         "/opt/dwellmark",
         {u"--data-dir", u"/srv/a b", u"5%"}},
        // An argument whose quote never closes spoils the whole line.
        {"[Desktop Entry]\nExec=\"/opt/dwellmark\" --data-dir \"/srv\n", ""},
        // Only Exec of the main group counts; TryExec and localized keys are other keys.
        {"[Desktop Action New]\nExec=/other\n[Desktop Entry]\nTryExec=/try\nExec=/main\n", "/main"},
        {"# comment\n[Desktop Entry]\nName=Dwellmark\n", ""},
        // A hidden entry is a deleted one.
        {"[Desktop Entry]\nExec=/opt/dwellmark/dwellmark\nHidden=true\n", ""},
        {"[Desktop Entry]\nExec=\"/opt/unterminated\n", ""},
        {"", ""},
    };
    for (const HandEntry& entry : entries) {
        SCOPED_TRACE(entry.text);
        writeEntry(entry.text);
        const dwellmark::platform::AutostartCommand command = XdgAutostart::readCommand();
        EXPECT_EQ(toUtf8(command.program), entry.program);
        EXPECT_EQ(command.arguments, entry.arguments);
    }
}

TEST_F(XdgAutostartTest, RemoveDeletesTheEntryAndToleratesNone)
{
    EXPECT_EQ(readProgram(), u"");
    XdgAutostart::remove();  // nothing to delete: no error, nothing created
    EXPECT_FALSE(fs::exists(entryFile()));

    ASSERT_EQ(toUtf8(writeProgram(u"/opt/dwellmark/dwellmark")), "");
    ASSERT_TRUE(fs::exists(entryFile()));
    XdgAutostart::remove();
    EXPECT_FALSE(fs::exists(entryFile()));
    EXPECT_EQ(readProgram(), u"");
}

TEST_F(XdgAutostartTest, WriteFailureNamesTheReason)
{
    // The autostart folder's place is taken by a plain file: it cannot be created.
    fs::create_directories(config_);
    std::ofstream(config_ / "autostart") << "in the way";
    const std::string error = toUtf8(writeProgram(u"/opt/dwellmark/dwellmark"));
    EXPECT_NE(error.find((config_ / "autostart").string()), std::string::npos) << error;
    EXPECT_EQ(readProgram(), u"");

    // The entry's own name is taken by a folder: the write fails and the folder stays.
    fs::remove(config_ / "autostart");
    fs::create_directories(entryFile());
    EXPECT_NE(toUtf8(writeProgram(u"/opt/dwellmark/dwellmark")), "");
    EXPECT_TRUE(fs::is_directory(entryFile()));
}

TEST_F(XdgAutostartTest, DesktopLauncherStartsTheQuotedPath)
{
    // GLib's launcher ("gio launch") reads the entry as a login session would.
    if (std::system("command -v gio >/dev/null 2>&1") != 0) GTEST_SKIP() << "gio is not installed";
    const char* folders[] = {"plain",   "with blank",  "q\"uote",       "d$ollar $HOME",
                             "b`tick`", "back\\slash", "apo'strophe;&|"};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        const fs::path program = root_ / folder / "run me";
        const fs::path marker = root_ / "marker";
        fs::create_directories(program.parent_path());
        // Written aside and moved, so the marker appears whole or not at all.
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" << marker.string()
                               << ".part' && mv '" << marker.string() << ".part' '"
                               << marker.string() << "'\n";
        fs::permissions(program, fs::perms::owner_all);
        fs::remove(marker);

        // The data folder goes along as an argument of its own, however odd its name.
        const std::string dataFolder = (root_ / folder / "data 100%").string();
        ASSERT_EQ(toUtf8(XdgAutostart::writeCommand(
                      {fromUtf8(program.string()), {u"--data-dir", fromUtf8(dataFolder)}})),
                  "");
        const std::string launch = "gio launch '" + entryFile().string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(launch.c_str()), 0) << entryText();
        // The launcher returns at once; the script runs when the loaded machine lets it.
        for (int i = 0; i < 600 && !fs::exists(marker); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::ifstream in(marker);
        std::string ranAs;
        std::string option;
        std::string given;
        std::getline(in, ranAs);
        std::getline(in, option);
        std::getline(in, given);
        EXPECT_EQ(ranAs, program.string()) << entryText();
        EXPECT_EQ(option, "--data-dir") << entryText();
        EXPECT_EQ(given, dataFolder) << entryText();
    }
}
