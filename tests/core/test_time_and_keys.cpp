// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/text.h"
#include "core/time_text.h"
#include "core/usage_ledger.h"

using namespace dwellmark::core;

TEST(TotalSecToHMS, FormatsSignedDurations)
{
    const struct {
        std::int32_t seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {3, "00:00:03"},
        {3599, "00:59:59"},
        {3600, "01:00:00"},
        {360000, "100:00:00"},
        {-5, "00:00:-05"},
        {-3700, "-01:-01:-40"},
        {2147483647, "596523:14:07"},
        {-2147483647 - 1, "-596523:-14:-08"},
    };
    for (const auto& c : cases) EXPECT_EQ(toUtf8(TotalSecToHMS(c.seconds)), c.text) << c.seconds;
}

TEST(LastAccessText, IsTwoDigitHourAndMinute)
{
    EXPECT_EQ(LastAccessText(9, 5), u"09:05");
    EXPECT_EQ(LastAccessText(17, 42), u"17:42");
    EXPECT_EQ(LastAccessText(0, 0), u"00:00");
}

TEST(Keys, BuildWindowAndApplicationKeys)
{
    const struct {
        std::u16string title, path, exe, windowKey, appKey;
    } cases[] = {
        {u"Report.txt - Editor", u"/usr/bin/editor", u"editor", u"Report.txt - Editor | editor",
         u"editor /usr/bin/editor"},
        // Paths recorded on Windows keep working.
        {u"T", u"\\Device\\HarddiskVolume2\\Tools\\editor.exe", u"editor.exe", u"T | editor.exe",
         u"editor.exe \\Device\\HarddiskVolume2\\Tools\\editor.exe"},
        {u"T", u"editor", u"editor", u"T | editor", u"editor editor"},
        {u"T", u"/opt/tools/", u"", u"T | ", u" /opt/tools/"},
        {u"", u"/usr/bin/xterm", u"xterm", u" | xterm", u"xterm /usr/bin/xterm"},
        {u"", u"", u"", u" | ", u" "},
        {u"two\r\nlines\rhere\n", u"/usr/bin/x", u"x", u"two  lines here  | x", u"x /usr/bin/x"},
        {u"emoji \U0001F600", u"/usr/bin/qt", u"qt", u"emoji \U0001F600 | qt", u"qt /usr/bin/qt"},
    };
    for (const auto& c : cases) {
        const auto exe = ExecutableFileName(c.path);
        EXPECT_EQ(exe, c.exe) << toUtf8(c.path);
        EXPECT_EQ(MakeWindowKey(c.title, exe), c.windowKey) << toUtf8(c.title);
        EXPECT_EQ(MakeApplicationKey(exe, c.path), c.appKey) << toUtf8(c.path);
    }
}

TEST(Keys, CaseMattersInTitles)
{
    CountMap windows;
    windows.set(MakeWindowKey(u"Report", u"e"), 1);
    windows.set(MakeWindowKey(u"report", u"e"), 2);
    EXPECT_EQ(windows.size(), 2u);
}

TEST(Utf8, DecodesEachBadSequenceAsOneReplacement)
{
    EXPECT_EQ(fromUtf8("a\xC3\xA9z"), u"a\u00E9z");
    EXPECT_EQ(fromUtf8("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(fromUtf8("a\xFFz"), u"a\uFFFDz");
    EXPECT_EQ(fromUtf8("\xE2\x82"), u"\uFFFD");  // truncated sequence: one mark
    EXPECT_EQ(fromUtf8("\xE2\x82z"), u"\uFFFDz");
    EXPECT_EQ(fromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
    EXPECT_EQ(toUtf8(u"a\xD800z"), "a\xEF\xBF\xBDz");            // lone surrogate
    EXPECT_EQ(toUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}
