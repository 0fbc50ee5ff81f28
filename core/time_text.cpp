// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/time_text.h"

#include <cstdio>

#include "core/text.h"

namespace dwellmark::core {

namespace {

// Appends "%.2d" of `value`: a sign when negative, then at least two digits.
void AppendPadded(std::u16string& out, std::int32_t value)
{
    std::int64_t rest = value;
    if (rest < 0) {
        out += u'-';
        rest = -rest;
    }
    char16_t digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (count < 2) digits[count++] = u'0';
    while (count > 0) out += digits[--count];
}

}  // namespace

std::u16string TotalSecToHMS(std::int32_t seconds)
{
    // Formatted by hand: every report line in sight is made with it at each refresh.
    const std::int32_t rest = seconds % 3600;
    std::u16string text;
    text.reserve(16);
    AppendPadded(text, seconds / 3600);
    text += u':';
    AppendPadded(text, rest / 60);
    text += u':';
    AppendPadded(text, rest % 60);
    return text;
}

namespace {

// Length of "%.2d" of `value`: at least two digits, and a sign when negative.
std::size_t PaddedLength(std::int32_t value)
{
    std::size_t digits = 1;
    for (std::int64_t rest = value < 0 ? -std::int64_t{value} : value; rest >= 10; rest /= 10) {
        ++digits;
    }
    return (value < 0 ? 1 : 0) + (digits < 2 ? 2 : digits);
}

}  // namespace

std::size_t DurationTextLength(std::int32_t seconds)
{
    const std::int32_t rest = seconds % 3600;
    return PaddedLength(seconds / 3600) + PaddedLength(rest / 60) + PaddedLength(rest % 60) + 2;
}

std::u16string LastAccessText(int hour, int minute)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", hour, minute);
    return ascii(buf);
}

}  // namespace dwellmark::core
