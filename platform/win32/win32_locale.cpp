// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/win32_locale.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <climits>

#include "platform/win32/win32_text.h"

namespace dwellmark::platform::win32 {

namespace {

// The system functions count in int; no title or key comes near the limit, and a longer text
// is compared or mapped by its first two thousand million units.
int lengthOf(std::u16string_view text)
{
    return static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
}

}  // namespace

int Win32Locale::compareIgnoreCase(std::u16string_view a, std::u16string_view b) const
{
    const int result = ::CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE, wideOf(a),
                                         lengthOf(a), wideOf(b), lengthOf(b), nullptr, nullptr, 0);
    // 0 is a refusal (an invalid flag or locale): the code units' order still sorts.
    if (result == 0) return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
    return result - CSTR_EQUAL;
}

std::u16string Win32Locale::toLower(std::u16string_view text) const
{
    if (text.empty()) return {};
    const int size = ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_LOWERCASE, wideOf(text),
                                     lengthOf(text), nullptr, 0, nullptr, nullptr, 0);
    if (size <= 0) return std::u16string(text);
    std::u16string lower(static_cast<std::size_t>(size), u'\0');
    const int written =
        ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_LOWERCASE, wideOf(text), lengthOf(text),
                        reinterpret_cast<wchar_t*>(lower.data()), size, nullptr, nullptr, 0);
    if (written <= 0) return std::u16string(text);
    lower.resize(static_cast<std::size_t>(written));
    return lower;
}

std::string Win32Locale::ansiCodePage() const
{
    const UINT codePage = ::GetACP();
    if (codePage == CP_UTF8) return "UTF-8";
    return "windows-" + std::to_string(codePage);
}

std::u16string Win32Locale::longTimeText(int hour, int minute, int second) const
{
    SYSTEMTIME time{};
    time.wYear = 2000;
    time.wMonth = 1;
    time.wDay = 1;
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    wchar_t text[128];
    // No format and no flags: the user's long time format, seconds included.
    const int size = ::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, text,
                                       static_cast<int>(std::size(text)));
    if (size <= 1) return {};
    return fromWide(text, static_cast<std::size_t>(size - 1));
}

}  // namespace dwellmark::platform::win32
