// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/settings.h"
#include "core/text.h"
#include "scratch_folder.h"

using namespace dwellmark::core;

namespace {

constexpr std::u16string_view kFolder = u"/opt/dwellmark/";

Settings readFrom(const std::string& bytes)
{
    return ReadSettings(IniFile("/nonexistent/dwellmark.ini", bytes), kFolder);
}

std::string mainSettings(const std::string& lines)
{
    return "[MainSettings]\r\n" + lines;
}

}  // namespace

TEST(Settings, NoFileGivesTheDefaults)
{
    const Settings s = ReadSettings(IniFile("/nonexistent/dwellmark.ini"), kFolder);
    EXPECT_TRUE(s.minimizeToTray);
    EXPECT_TRUE(s.showBalloonHints);
    EXPECT_FALSE(s.alwaysOnTop || s.startHiddenInTray || s.purgeAllHistoryOnExit ||
                 s.playSoundMinuteToPlay || s.pauseLiveData || s.playSoundPositiveWindow ||
                 s.playSoundNegativeWindow);
    EXPECT_EQ(s.minuteToPlay, 15);
    EXPECT_TRUE(s.sortByTimeSpent);
    EXPECT_EQ(s.startTime, u"00:00");
    EXPECT_EQ(s.totalPoints, 0);
    EXPECT_EQ(s.totalPositiveSeconds, 0);
    EXPECT_EQ(s.totalNegativeSeconds, 0);
    EXPECT_EQ(s.soundFileMinuteToPlay, u"/opt/dwellmark/Sounds/defaultchime.wav");
    EXPECT_EQ(s.soundPositiveWindowFileName, u"/opt/dwellmark/Sounds/poswindowsound.wav");
    EXPECT_EQ(s.soundNegativeWindowFileName, u"/opt/dwellmark/Sounds/negwindowsound.wav");
    EXPECT_EQ(s, DefaultSettings(kFolder));
}

TEST(Settings, DefaultSoundsTakeTheSeparatorOfTheProgramFolder)
{
    const struct {
        std::u16string_view folder;
        std::u16string_view chime;
    } cases[] = {
        {u"C:\\Users\\Zo\u00EB\\Dwellmark\\",
         u"C:\\Users\\Zo\u00EB\\Dwellmark\\Sounds\\defaultchime.wav"},
        {u"\\\\server\\share\\", u"\\\\server\\share\\Sounds\\defaultchime.wav"},
        {u"/opt/dwellmark/", u"/opt/dwellmark/Sounds/defaultchime.wav"},
        // A Linux folder may hold a backslash in a name; only its last character counts.
        {u"/home/a\\b/", u"/home/a\\b/Sounds/defaultchime.wav"},
    };
    for (const auto& c : cases) {
        const Settings s = DefaultSettings(c.folder);
        EXPECT_EQ(s.soundFileMinuteToPlay, c.chime) << toUtf8(c.folder);
        const std::u16string sounds(c.chime.substr(0, c.chime.rfind(u"defaultchime.wav")));
        EXPECT_EQ(s.soundPositiveWindowFileName, sounds + u"poswindowsound.wav")
            << toUtf8(c.folder);
        EXPECT_EQ(s.soundNegativeWindowFileName, sounds + u"negwindowsound.wav")
            << toUtf8(c.folder);
    }
}

TEST(Settings, SortByOneIsTimeSpentAnyOtherNumberLastAccess)
{
    const struct {
        const char* line;
        bool timeSpent;
    } cases[] = {
        {"SortBy=1\r\n", true},
        {"SortBy=2\r\n", false},
        {"SortBy=0\r\n", false},
        {"SortBy=7\r\n", false},
        {"SortBy=-1\r\n", false},
        {"SortBy=0x1\r\n", true},
        {"", true},
        {"SortBy=abc\r\n", true},
        {"SortBy=\r\n", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readFrom(mainSettings(c.line)).sortByTimeSpent, c.timeSpent) << c.line;
    }
}

TEST(Settings, ValuesAreParsedAndClamped)
{
    const Settings s = readFrom(mainSettings("MinuteToPlay=75\r\n"
                                             "MinimizeToTray=true\r\n"  // a word: the default (on)
                                             "AlwaysOnTop=true\r\n"     // a word: the default (off)
                                             "PauseLiveData=2\r\n"      // any number but 0 is on
                                             "StartHiddenInTray=0x1F\r\n"
                                             "SoundFileMinuteToPlay=\r\n"
                                             "StartTime=\"17:42\"\r\n") +
                                "[Points]\r\n"
                                "TotalPoints=2000000\r\n"
                                "TotalPositiveSeconds=3725\r\n"
                                "TotalNegativeSeconds=-0x10\r\n"
                                "ShowBalloonHints=0\r\n");
    EXPECT_EQ(s.minuteToPlay, 59);
    EXPECT_TRUE(s.minimizeToTray);
    EXPECT_FALSE(s.alwaysOnTop);
    EXPECT_TRUE(s.pauseLiveData);
    EXPECT_TRUE(s.startHiddenInTray);
    EXPECT_EQ(s.soundFileMinuteToPlay, u"");  // present but empty: not the default
    EXPECT_EQ(s.startTime, u"17:42");
    EXPECT_EQ(s.totalPoints, 999999);
    EXPECT_EQ(s.totalPositiveSeconds, 3725);
    EXPECT_EQ(s.totalNegativeSeconds, -16);
    EXPECT_FALSE(s.showBalloonHints);

    EXPECT_EQ(readFrom(mainSettings("MinuteToPlay=0x1F\r\n")).minuteToPlay, 31);
    EXPECT_EQ(readFrom(mainSettings("MinuteToPlay=-3\r\n")).minuteToPlay, 0);
    EXPECT_EQ(readFrom("[Points]\r\nTotalPoints=-2000000\r\n").totalPoints, -999999);
    EXPECT_EQ(readFrom("[Points]\r\nTotalPoints=99999999999\r\n").totalPoints, 0);
}

TEST(Settings, StartHiddenInTrayIsReadAlone)
{
    EXPECT_FALSE(ReadStartHiddenInTray(IniFile("/nonexistent/x.ini")));
    EXPECT_TRUE(
        ReadStartHiddenInTray(IniFile("/x.ini", "[mainsettings]\r\nstarthiddenintray=1\r\n")));
    EXPECT_FALSE(
        ReadStartHiddenInTray(IniFile("/x.ini", "[MainSettings]\r\nStartHiddenInTray=yes\r\n")));
}

TEST(Settings, NewFileHoldsEveryKeyInOrderAndReadsBack)
{
    ScratchFolder folder;
    const std::string path = folder.file("dwellmark.ini");

    Settings s = DefaultSettings(kFolder);
    s.minimizeToTray = false;
    s.alwaysOnTop = true;
    s.startHiddenInTray = true;
    s.purgeAllHistoryOnExit = true;
    s.playSoundMinuteToPlay = true;
    s.minuteToPlay = 59;
    s.soundFileMinuteToPlay = u"/home/u/Kl\u00E4nge/chime.wav";
    s.sortByTimeSpent = false;
    s.pauseLiveData = true;
    s.startTime = u"08:15";
    s.totalPoints = -999999;
    s.totalPositiveSeconds = 2147483647;
    s.totalNegativeSeconds = -5;
    s.showBalloonHints = false;
    s.playSoundPositiveWindow = true;
    s.soundPositiveWindowFileName = u"";
    s.playSoundNegativeWindow = true;
    s.soundNegativeWindowFileName = u"'quoted'";
    {
        IniFile file(path);
        WriteSettings(file, s);
    }
    // Read and closed at once: Windows replaces no file that is still open.
    const std::string bytes = ScratchFolder::read(path);
    // The ANSI code page: UTF-8 on Linux; the Windows tests run under Western (1252).
#ifdef _WIN32
    const std::string klaenge = "Kl\xE4nge";
#else
    const std::string klaenge = "Kl\xC3\xA4nge";
#endif
    EXPECT_EQ(bytes,
              "[MainSettings]\r\nMinimizeToTray=0\r\nAlwaysOnTop=1\r\nStartHiddenInTray=1\r\n"
              "PurgeAllHistoryOnExit=1\r\nPlaySoundMinuteToPlay=1\r\nMinuteToPlay=59\r\n"
              "SoundFileMinuteToPlay=/home/u/" +
                  klaenge +
                  "/chime.wav\r\nSortBy=2\r\n"
                  "PauseLiveData=1\r\nStartTime=08:15\r\n"
                  "[Points]\r\nTotalPoints=-999999\r\nTotalPositiveSeconds=2147483647\r\n"
                  "TotalNegativeSeconds=-5\r\nShowBalloonHints=0\r\nPlaySoundPositiveWindow=1\r\n"
                  "SoundPositiveWindowFileName=\r\nPlaySoundNegativeWindow=1\r\n"
                  "SoundNegativeWindowFileName='quoted'\r\n");

    Settings back = ReadSettings(IniFile(path), kFolder);
    // One pair of quotes is taken off on reading, as the file format has always done.
    EXPECT_EQ(back.soundNegativeWindowFileName, u"quoted");
    back.soundNegativeWindowFileName = s.soundNegativeWindowFileName;
    EXPECT_EQ(back, s);

    // Saving the same values again rewrites nothing; a changed one changes only its line.
    const auto before = std::filesystem::last_write_time(path);
    {
        IniFile file(path);
        WriteSettings(file, s);
    }
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
    s.sortByTimeSpent = true;
    {
        IniFile file(path);
        WriteSettings(file, s);
    }
    const std::string changed = ScratchFolder::read(path);
    EXPECT_EQ(changed.find("SortBy=1\r\nPauseLiveData=1"),
              bytes.find("SortBy=2\r\nPauseLiveData=1"));
    EXPECT_EQ(changed.size(), bytes.size());
}

TEST(Settings, WriteStopsWithTheFilesPath)
{
    ScratchFolder folder;
    ScratchFolder::write(folder.file("plain"), "x");
    const std::string path = folder.file("plain") + "/dwellmark.ini";
    IniFile file(path);
    try {
        WriteSettings(file, DefaultSettings(kFolder));
        ADD_FAILURE() << "no error";
    } catch (const IniWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
    }
    // Not one key got into the file's view, since the first already failed.
    EXPECT_EQ(file.bytes(), "");
}

// [Days] Machine comes and goes with the file like every other key: read, written back, the
// section's other keys kept; a file without it gets no [Days] section.
TEST(Settings, DaysMachineIsKept)
{
    EXPECT_FALSE(readFrom(mainSettings("MinuteToPlay=5\r\n")).daysMachine);
    const std::string bytes =
        "[Days]\r\nFuture=1\r\nMachine= laptop \r\n; note\r\n[Other]\r\nX=1\r\n";
    const Settings read = readFrom(bytes);
    ASSERT_TRUE(read.daysMachine);
    EXPECT_EQ(*read.daysMachine, u"laptop");

    const ScratchFolder scratch;
    const std::string path = scratch.file("dwellmark.ini");
    std::ofstream(path, std::ios::binary) << bytes;
    const auto contents = [&path] {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // Without a value (the window does not change it) the section stays byte for byte.
    Settings s = read;
    s.daysMachine.reset();
    {
        IniFile onDisk(path);
        WriteSettings(onDisk, s);
    }
    EXPECT_NE(contents().find(bytes), std::string::npos) << contents();
    {
        IniFile onDisk(path);
        s.daysMachine = u"desk";
        WriteSettings(onDisk, s);
    }
    const Settings back = ReadSettings(IniFile(path), kFolder);
    ASSERT_TRUE(back.daysMachine);
    EXPECT_EQ(*back.daysMachine, u"desk");
    EXPECT_NE(contents().find("[Days]\r\nFuture=1\r\nMachine=desk\r\n; note\r\n[Other]\r\nX=1\r\n"),
              std::string::npos)
        << contents();
}

// The away option: off with 5 minutes when the file says nothing, a value out of 1..60 or one
// that does not parse gives the default, and neither key is written until it has a value.
TEST(Settings, AwayOptionKeys)
{
    struct Case {
        const char* days;
        std::optional<bool> apart;
        std::optional<int> minutes;
    };
    const Case cases[] = {
        {"", std::nullopt, std::nullopt},
        {"SetAwayApart=1\r\nAwayMinutes=12\r\n", true, 12},
        {"SetAwayApart=0\r\nAwayMinutes=1\r\n", false, 1},
        {"AwayMinutes=60\r\n", std::nullopt, 60},
        {"AwayMinutes=0\r\n", std::nullopt, kAwayMinutesDefault},
        {"AwayMinutes=61\r\n", std::nullopt, kAwayMinutesDefault},
        {"AwayMinutes=-3\r\n", std::nullopt, kAwayMinutesDefault},
        {"AwayMinutes=soon\r\n", std::nullopt, kAwayMinutesDefault},
        {"SetAwayApart=maybe\r\n", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const Settings read = readFrom(std::string("[Days]\r\n") + c.days);
        EXPECT_EQ(read.setAwayApart, c.apart) << c.days;
        EXPECT_EQ(read.awayMinutes, c.minutes) << c.days;
    }

    const ScratchFolder scratch;
    const std::string path = scratch.file("dwellmark.ini");
    const std::string bytes = "[Days]\r\nFuture=1\r\n";
    std::ofstream(path, std::ios::binary) << bytes;
    const auto contents = [&path] {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    Settings s = DefaultSettings(kFolder);
    {
        IniFile onDisk(path);
        WriteSettings(onDisk, s);
    }
    EXPECT_EQ(contents().find("Away"), std::string::npos) << contents();
    s.setAwayApart = true;
    s.awayMinutes = 7;
    {
        IniFile onDisk(path);
        WriteSettings(onDisk, s);
    }
    EXPECT_NE(contents().find("[Days]\r\nFuture=1\r\nSetAwayApart=1\r\nAwayMinutes=7\r\n"),
              std::string::npos)
        << contents();
    const Settings back = ReadSettings(IniFile(path), kFolder);
    EXPECT_EQ(back.setAwayApart, std::optional<bool>(true));
    EXPECT_EQ(back.awayMinutes, std::optional<int>(7));
}
