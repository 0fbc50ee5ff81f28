// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dwellmark::core {

// UTF-16 <-> UTF-8 for diagnostics, tests and OS boundaries. Invalid input becomes U+FFFD.
std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view bytes);
// Appends one code point's UTF-8 bytes; the caller has already ruled out lone surrogates.
void appendUtf8(std::string& out, char32_t codePoint);

// ASCII-only helpers: literals in core are ASCII, so this is all most texts need.
std::u16string ascii(std::string_view text);

// Signed decimal, no padding: "-20", "0", "999999".
std::u16string decimal(std::int64_t value);

}  // namespace dwellmark::core
