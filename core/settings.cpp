// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings.h"

#include <algorithm>

namespace dwellmark::core {

namespace {

constexpr std::u16string_view kMain = u"MainSettings";
constexpr std::u16string_view kPoints = u"Points";
constexpr std::u16string_view kDays = u"Days";

}  // namespace

Settings DefaultSettings(std::u16string_view programFolder)
{
    Settings settings;
    // The folder's own separator, so that a Windows folder gives a Windows path.
    const char16_t separator =
        !programFolder.empty() && programFolder.back() == u'\\' ? u'\\' : u'/';
    const std::u16string sounds = std::u16string(programFolder) + u"Sounds" + separator;
    settings.soundFileMinuteToPlay = sounds + u"defaultchime.wav";
    settings.soundPositiveWindowFileName = sounds + u"poswindowsound.wav";
    settings.soundNegativeWindowFileName = sounds + u"negwindowsound.wav";
    return settings;
}

Settings ReadSettings(const IniFile& file, std::u16string_view programFolder)
{
    const Settings d = DefaultSettings(programFolder);
    Settings s;
    s.minimizeToTray = file.readBool(kMain, u"MinimizeToTray", d.minimizeToTray);
    s.alwaysOnTop = file.readBool(kMain, u"AlwaysOnTop", d.alwaysOnTop);
    s.startHiddenInTray = ReadStartHiddenInTray(file);
    s.purgeAllHistoryOnExit =
        file.readBool(kMain, u"PurgeAllHistoryOnExit", d.purgeAllHistoryOnExit);
    s.playSoundMinuteToPlay =
        file.readBool(kMain, u"PlaySoundMinuteToPlay", d.playSoundMinuteToPlay);
    s.minuteToPlay = std::clamp(file.readInteger(kMain, u"MinuteToPlay", d.minuteToPlay),
                                kMinuteToPlayMin, kMinuteToPlayMax);
    s.soundFileMinuteToPlay =
        file.readString(kMain, u"SoundFileMinuteToPlay", d.soundFileMinuteToPlay);
    s.sortByTimeSpent = file.readInteger(kMain, u"SortBy", 1) == 1;
    s.pauseLiveData = file.readBool(kMain, u"PauseLiveData", d.pauseLiveData);
    s.startTime = file.readString(kMain, u"StartTime", d.startTime);

    s.totalPoints = std::clamp(file.readInteger(kPoints, u"TotalPoints", d.totalPoints),
                               kTotalPointsMin, kTotalPointsMax);
    s.totalPositiveSeconds =
        file.readInteger(kPoints, u"TotalPositiveSeconds", d.totalPositiveSeconds);
    s.totalNegativeSeconds =
        file.readInteger(kPoints, u"TotalNegativeSeconds", d.totalNegativeSeconds);
    s.showBalloonHints = file.readBool(kPoints, u"ShowBalloonHints", d.showBalloonHints);
    s.playSoundPositiveWindow =
        file.readBool(kPoints, u"PlaySoundPositiveWindow", d.playSoundPositiveWindow);
    s.soundPositiveWindowFileName =
        file.readString(kPoints, u"SoundPositiveWindowFileName", d.soundPositiveWindowFileName);
    s.playSoundNegativeWindow =
        file.readBool(kPoints, u"PlaySoundNegativeWindow", d.playSoundNegativeWindow);
    s.soundNegativeWindowFileName =
        file.readString(kPoints, u"SoundNegativeWindowFileName", d.soundNegativeWindowFileName);
    s.daysMachine = file.readString(kDays, u"Machine");
    if (file.readString(kDays, u"SetAwayApart"))
        s.setAwayApart = file.readBool(kDays, u"SetAwayApart", false);
    if (file.readString(kDays, u"AwayMinutes")) {
        // A value out of range is no minute count the user chose: the default stands for it.
        const int minutes = file.readInteger(kDays, u"AwayMinutes", kAwayMinutesDefault);
        s.awayMinutes = minutes >= kAwayMinutesMin && minutes <= kAwayMinutesMax
                            ? minutes
                            : kAwayMinutesDefault;
    }
    return s;
}

bool ReadStartHiddenInTray(const IniFile& file)
{
    return file.readBool(kMain, u"StartHiddenInTray", false);
}

void WriteSettings(IniFile& file, const Settings& s)
{
    file.writeBool(kMain, u"MinimizeToTray", s.minimizeToTray);
    file.writeBool(kMain, u"AlwaysOnTop", s.alwaysOnTop);
    file.writeBool(kMain, u"StartHiddenInTray", s.startHiddenInTray);
    file.writeBool(kMain, u"PurgeAllHistoryOnExit", s.purgeAllHistoryOnExit);
    file.writeBool(kMain, u"PlaySoundMinuteToPlay", s.playSoundMinuteToPlay);
    file.writeInteger(kMain, u"MinuteToPlay", s.minuteToPlay);
    file.writeString(kMain, u"SoundFileMinuteToPlay", s.soundFileMinuteToPlay);
    file.writeInteger(kMain, u"SortBy", s.sortByTimeSpent ? 1 : 2);
    file.writeBool(kMain, u"PauseLiveData", s.pauseLiveData);
    file.writeString(kMain, u"StartTime", s.startTime);

    file.writeInteger(kPoints, u"TotalPoints", s.totalPoints);
    file.writeInteger(kPoints, u"TotalPositiveSeconds", s.totalPositiveSeconds);
    file.writeInteger(kPoints, u"TotalNegativeSeconds", s.totalNegativeSeconds);
    file.writeBool(kPoints, u"ShowBalloonHints", s.showBalloonHints);
    file.writeBool(kPoints, u"PlaySoundPositiveWindow", s.playSoundPositiveWindow);
    file.writeString(kPoints, u"SoundPositiveWindowFileName", s.soundPositiveWindowFileName);
    file.writeBool(kPoints, u"PlaySoundNegativeWindow", s.playSoundNegativeWindow);
    file.writeString(kPoints, u"SoundNegativeWindowFileName", s.soundNegativeWindowFileName);
    if (s.daysMachine) file.writeString(kDays, u"Machine", *s.daysMachine);
    if (s.setAwayApart) file.writeBool(kDays, u"SetAwayApart", *s.setAwayApart);
    if (s.awayMinutes) file.writeInteger(kDays, u"AwayMinutes", *s.awayMinutes);
}

}  // namespace dwellmark::core
