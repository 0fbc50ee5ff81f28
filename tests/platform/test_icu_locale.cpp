// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <regex>
#include <string>

#include "core/text.h"
#include "platform/linux/icu_locale.h"
#include "platform/null/null_desktop.h"

using dwellmark::core::toUtf8;
using dwellmark::platform::IcuLocale;
using dwellmark::platform::NullDesktop;

namespace {

// Sets the locale variables for one test and puts the old values back afterwards.
class LocaleEnvironment {
public:
    LocaleEnvironment()
    {
        for (int i = 0; i < kCount; ++i) {
            const char* value = std::getenv(kNames[i]);
            saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
            ::unsetenv(kNames[i]);
        }
    }
    ~LocaleEnvironment()
    {
        for (int i = 0; i < kCount; ++i) {
            if (saved_[i])
                ::setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                ::unsetenv(kNames[i]);
        }
    }
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

    void set(const char* name, const char* value) { ::setenv(name, value, 1); }

private:
    static constexpr int kCount = 4;
    static constexpr const char* kNames[kCount] = {"LC_ALL", "LC_TIME", "LC_COLLATE", "LANG"};
    std::optional<std::string> saved_[kCount];
};

}  // namespace

TEST(IcuLocaleLongTime, FollowsTheLocaleWithoutAZone)
{
    struct Case {
        const char* locale;
        int hour, minute, second;
        const char* expected;
    };
    const Case cases[] = {
        {"en_US.UTF-8", 15, 45, 12, "3:45:12 PM"},
        {"en_US.UTF-8", 8, 19, 0, "8:19:00 AM"},
        {"en_US.UTF-8", 0, 0, 5, "12:00:05 AM"},
        {"en_US.UTF-8", 12, 30, 0, "12:30:00 PM"},
        {"de_DE.UTF-8", 15, 45, 12, "15:45:12"},
        {"de_DE.UTF-8", 8, 19, 0, "08:19:00"},
        {"fr_FR.UTF-8", 23, 59, 59, "23:59:59"},
        // The C locale's times are English ones, so the minute chime works there too.
        {"C", 15, 45, 12, "3:45:12 PM"},
        {"POSIX", 0, 7, 0, "12:07:00 AM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUtf8(IcuLocale(c.locale).longTimeText(c.hour, c.minute, c.second)), c.expected)
            << c.locale << " " << c.hour << ":" << c.minute << ":" << c.second;
    }
}

TEST(IcuLocaleLongTime, ComesFromTheEnvironment)
{
    LocaleEnvironment env;
    env.set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(toUtf8(IcuLocale().longTimeText(15, 45, 12)), "15:45:12");
    // The time category wins over LANG, and LC_ALL over both; collation does not count.
    env.set("LC_COLLATE", "de_DE.UTF-8");
    env.set("LC_TIME", "en_US.UTF-8");
    EXPECT_EQ(toUtf8(IcuLocale().longTimeText(15, 45, 12)), "3:45:12 PM");
    env.set("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(toUtf8(IcuLocale().longTimeText(15, 45, 12)), "15:45:12");
}

TEST(IcuLocaleLongTime, TheDesktopClockUsesIt)
{
    // The real clock: the text is the current time of day in the environment's format.
    LocaleEnvironment env;
    const std::regex twelveHour(R"(([1-9]|1[0-2]):[0-5]\d:[0-5]\d [AP]M)");
    const std::regex twentyFourHour(R"(([01]\d|2[0-3]):[0-5]\d:[0-5]\d)");
    for (const char* lang : {"en_US.UTF-8", "de_DE.UTF-8"}) {
        env.set("LANG", lang);
        NullDesktop desktop;
        const auto now = desktop.localTime();
        const std::string text = toUtf8(now.longTimeText);
        const bool english = std::string(lang).starts_with("en");
        EXPECT_TRUE(std::regex_match(text, english ? twelveHour : twentyFourHour))
            << lang << ": " << text;
    }
}
