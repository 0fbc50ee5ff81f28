// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/find_window.h"
#include "core/text.h"

using dwellmark::core::toUtf8;
using dwellmark::core::WindowTitleFromReportLine;

namespace {

struct TitleCase {
    const char16_t* line;
    std::optional<std::u16string> title;
};

}  // namespace

TEST(WindowTitleFromReportLine, CutsTheTitleInBothOrders)
{
    const TitleCase cases[] = {
        // Time-spent order.
        {u"00:05:12 Report.txt - Editor | editor.exe [Last Access: 14:03]", u"Report.txt - Editor"},
        {u"100:00:00 Big | big [Last Access: 09:00]", u"Big"},
        {u"-00:00:03 Odd | odd [Last Access: 09:00]", u"Odd"},
        {u"00:00:03 a | b | c.exe [Last Access: 23:58]", u"a | b"},
        {u"00:00:03 pipe|inside | x [Last Access: ]", u"pipe|inside"},
        {u"00:00:03  | nameless [Last Access: 10:00]", u""},
        {u"00:00:03 [Draft] notes | ed [Last Access: 10:00]", u"[Draft] notes"},
        // Last-access order.
        {u" [14:03] 00:05:12 Report.txt - Editor | editor.exe", u"Report.txt - Editor"},
        {u" [00:03] 00:00:00 a | b | c.exe", u"a | b"},
        {u" [10:00] 00:00:03  | nameless", u""},
        {u" [10:00] 00:00:03 [x] y] z | ed", u"[x] y] z"},
        {u" [] 00:00:03 Empty last | ed", u"Empty last"},
        // No window key: text the user typed into the view.
        {u"", std::nullopt},
        {u"hello", std::nullopt},
        {u"00:00:03 no key here", std::nullopt},
        {u" [10:00 no close", std::nullopt},
    };
    for (const TitleCase& c : cases) {
        const auto got = WindowTitleFromReportLine(c.line);
        SCOPED_TRACE(toUtf8(c.line));
        ASSERT_EQ(got.has_value(), c.title.has_value());
        if (got) {
            EXPECT_EQ(toUtf8(*got), toUtf8(*c.title));
        }
    }
}
