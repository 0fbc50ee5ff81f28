// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/integer_text.h"
#include "core/text.h"

using namespace dwellmark::core;

TEST(ParseIntegerText, ReadsTheNumberForms)
{
    const struct {
        std::u16string text;
        std::int32_t value;
    } cases[] = {
        {u"0", 0},
        {u"42", 42},
        {u"-20", -20},
        {u"+7", 7},
        {u"   17", 17},
        {u"007", 7},
        {u"00000000000000000000001", 1},
        {u"2147483647", 2147483647},
        {u"-2147483648", -2147483647 - 1},
        {u"$1f", 31},
        {u"$FF", 255},
        {u"x10", 16},
        {u"X10", 16},
        {u"0x10", 16},
        {u"0XaB", 171},
        {u"-$10", -16},
        {u"+0x10", 16},
        {u"  -0x7FFFFFFF", -2147483647},
        {u"0x7FFFFFFF", 2147483647},
        // The 32-bit minimum is in range in either base.
        {u"-0x80000000", -2147483647 - 1},
        {u"-$80000000", -2147483647 - 1},
        {u"$0000000000007FFFFFFF", 2147483647},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseIntegerText(c.text);
        ASSERT_TRUE(parsed.has_value()) << toUtf8(c.text);
        EXPECT_EQ(*parsed, c.value) << toUtf8(c.text);
    }
}

TEST(ParseIntegerText, RejectsEverythingElse)
{
    const std::u16string cases[] = {
        u"",           u" ",          u"-",           u"+",
        u"abc",
        u"12 ",  // nothing may follow the digits
        u"12a",        u"1.5",
        u"\t12",      // only spaces are skipped
        u"\u00A012",  // a no-break space is not a space
        u"- 12",      // the sign sits right before the digits
        u"--1",        u"2147483648", u"-2147483649", u"99999999999999999999",
        u"0x80000000",  // hexadecimal does not wrap into the negatives
        u"$FFFFFFFF",  u"-$80000001", u"-0x80000001", u"$",
        u"0x",         u"x",          u"$g",          u"0x 1",
        u"$-1",
        u"\uFF11",  // a full-width digit is not a digit
    };
    for (const auto& text : cases) {
        EXPECT_FALSE(ParseIntegerText(text).has_value()) << toUtf8(text);
    }
}
