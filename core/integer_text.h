// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dwellmark::core {

// A number line of the data and settings files as a signed 32-bit integer: leading spaces,
// an optional "-" or "+", then decimal digits, or hexadecimal digits after "$", "x", "X",
// "0x" or "0X"; nothing after the digits; the value within the 32-bit range (hexadecimal at
// most 7FFFFFFF before the sign). Anything else, the empty text included, does not parse.
std::optional<std::int32_t> ParseIntegerText(std::u16string_view text);

}  // namespace dwellmark::core
