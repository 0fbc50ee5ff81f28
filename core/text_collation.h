// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace dwellmark::core {

// The user's rules for ordering and case-folding text. Core sorts and searches through this
// interface so that the locale itself stays with the platform.
class TextCollation {
public:
    virtual ~TextCollation() = default;
    // <0, 0 or >0 as `a` sorts before, with, or after `b` in the user's order, ignoring case.
    virtual int compareIgnoreCase(std::u16string_view a, std::u16string_view b) const = 0;
    // `text` lower-cased by the user's case rules.
    virtual std::u16string toLower(std::u16string_view text) const = 0;
};

}  // namespace dwellmark::core
