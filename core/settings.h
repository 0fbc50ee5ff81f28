// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ini_file.h"

namespace dwellmark::core {

inline constexpr int kMinuteToPlayMin = 0;
inline constexpr int kMinuteToPlayMax = 59;
inline constexpr std::int32_t kTotalPointsMin = -999999;
inline constexpr std::int32_t kTotalPointsMax = 999999;
inline constexpr int kAwayMinutesMin = 1;
inline constexpr int kAwayMinutesMax = 60;
inline constexpr int kAwayMinutesDefault = 5;

// Every option, the point totals and the start time, as the settings file keeps them
// (sections "MainSettings", "Points" and "Days"). The initial values are the defaults, but for the
// three sound files, which depend on the program folder (DefaultSettings).
struct Settings {
    // MainSettings
    bool minimizeToTray = true;
    bool alwaysOnTop = false;
    bool startHiddenInTray = false;
    bool purgeAllHistoryOnExit = false;
    bool playSoundMinuteToPlay = false;
    int minuteToPlay = 15;
    std::u16string soundFileMinuteToPlay;
    // Stored as SortBy: 1 sorts by time spent, any other value by last access.
    bool sortByTimeSpent = true;
    bool pauseLiveData = false;
    std::u16string startTime = u"00:00";
    // Points
    std::int32_t totalPoints = 0;
    std::int32_t totalPositiveSeconds = 0;
    std::int32_t totalNegativeSeconds = 0;
    bool showBalloonHints = true;
    bool playSoundPositiveWindow = false;
    std::u16string soundPositiveWindowFileName;
    bool playSoundNegativeWindow = false;
    std::u16string soundNegativeWindowFileName;
    // Days: the name of this machine's folder in the journal, when the file names one; the
    // key is written only when it has a value, so that a file without it stays as it was.
    std::optional<std::u16string> daysMachine;
    // Days: time away from the keyboard set apart after so many minutes without input. Like
    // Machine, each is written only when it has a value (the file had it, or the user set
    // it), so that a file whose user never touched the option stays byte for byte as it was.
    std::optional<bool> setAwayApart;
    std::optional<int> awayMinutes;

    bool operator==(const Settings&) const = default;
};

// The defaults; `programFolder` ends with its separator (a backslash or a slash), and the
// default sounds lie in its folder "Sounds", named with that separator.
Settings DefaultSettings(std::u16string_view programFolder);

// Every key; a missing key or one that does not parse gives its default, and MinuteToPlay
// and TotalPoints are brought into their ranges.
Settings ReadSettings(const IniFile& file, std::u16string_view programFolder);

// The one key start-up reads before the window exists.
bool ReadStartHiddenInTray(const IniFile& file);

// Writes every key in its fixed order, each at once. Throws IniWriteError at the first key
// that cannot be written; the keys after it are not written.
void WriteSettings(IniFile& file, const Settings& settings);

}  // namespace dwellmark::core
