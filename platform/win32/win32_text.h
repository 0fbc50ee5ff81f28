// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dwellmark::platform::win32 {

// Windows' wide characters are UTF-16 code units, as char16_t is: texts pass between the two
// without conversion.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t holds UTF-16 on Windows");

// `text` as the terminated wide string the W functions take; valid as long as `text`.
inline const wchar_t* wideOf(const std::u16string& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

inline const wchar_t* wideOf(std::u16string_view text)
{
    return reinterpret_cast<const wchar_t*>(text.data());
}

inline std::u16string fromWide(const wchar_t* text, std::size_t size)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text), size);
}

}  // namespace dwellmark::platform::win32
