// SPDX-License-Identifier: GPL-3.0-or-later
// The locale through the system's national-language support, and the local clock.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_locale.h"
#include "win32_test_window.h"

namespace dwellmark::platform {
namespace {

// The first number in `text`; -1 when there is none.
int firstNumber(const std::u16string& text)
{
    int value = -1;
    for (const char16_t c : text) {
        if (c >= u'0' && c <= u'9') {
            value = (value < 0 ? 0 : value * 10) + (c - u'0');
        } else if (value >= 0) {
            break;
        }
    }
    return value;
}

// Whether `number` stands for `hour` on a 24-hour or a 12-hour clock.
bool showsHour(int number, int hour)
{
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return number == hour || number == twelve;
}

TEST(Win32Locale, LongTimeTextShowsTheHourMinuteAndSecond)
{
    const win32::Win32Locale locale;
    for (const int hour : {0, 9, 12, 15, 23}) {
        const std::u16string text = locale.longTimeText(hour, 45, 12);
        ASSERT_FALSE(text.empty()) << hour;
        EXPECT_TRUE(showsHour(firstNumber(text), hour)) << hour;
        EXPECT_NE(text.find(u"45"), std::u16string::npos) << hour;
        EXPECT_NE(text.find(u"12", text.find(u"45")), std::u16string::npos) << hour;
    }
}

TEST(Win32Locale, LocalTimeMatchesTheSystemClock)
{
    Win32Desktop desktop;
    SYSTEMTIME before{};
    ::GetLocalTime(&before);
    const LocalTime time = desktop.localTime();
    SYSTEMTIME after{};
    ::GetLocalTime(&after);
    // Read between two readings of the clock: at most the turn of an hour lies between.
    EXPECT_TRUE(time.hour == before.wHour || time.hour == after.wHour);
    ASSERT_FALSE(time.longTimeText.empty());
    EXPECT_TRUE(showsHour(firstNumber(time.longTimeText), time.hour)) << time.hour;
    EXPECT_TRUE(desktop.localClock().longTimeText.empty());
}

TEST(Win32Locale, ComparesIgnoringCaseInTheUsersOrder)
{
    const win32::Win32Locale locale;
    struct Case {
        std::u16string a, b;
        int sign;
    };
    const std::vector<Case> cases = {
        {u"editor", u"EDITOR", 0}, {u"Ärger", u"ärger", 0},  {u"apple", u"Banana", -1},
        {u"zebra", u"Apple", 1},   {u"Äpfel", u"Birne", -1}, {u"", u"a", -1},
        {u"ÉCOLE", u"école", 0},
    };
    for (const Case& c : cases) {
        const int result = locale.compareIgnoreCase(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign)
            << std::string(c.a.begin(), c.a.end()) << " / " << std::string(c.b.begin(), c.b.end());
    }
}

TEST(Win32Locale, LowerCasesBeyondAscii)
{
    const win32::Win32Locale locale;
    EXPECT_EQ(locale.toLower(u"ÄÖÜ ÉCOLE – Straße"), u"äöü école – straße");
    EXPECT_EQ(locale.toLower(u"ΑΒΓ ДЖ"), u"αβγ дж");
    EXPECT_EQ(locale.toLower(u""), u"");
}

TEST(Win32Locale, NamesTheAnsiCodePageOfTheSystem)
{
    const win32::Win32Locale locale;
    const UINT codePage = ::GetACP();
    EXPECT_EQ(locale.ansiCodePage(),
              codePage == CP_UTF8 ? std::string("UTF-8") : "windows-" + std::to_string(codePage));
}

}  // namespace
}  // namespace dwellmark::platform
