// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/desktop.h"

namespace dwellmark::platform::win32 {

// The user's locale through the system's own national-language support: its order and case
// rules, its long time format and its ANSI code page.
class Win32Locale final : public Locale {
public:
    int compareIgnoreCase(std::u16string_view a, std::u16string_view b) const override;
    std::u16string toLower(std::u16string_view text) const override;
    // "windows-1252" and the like for the system's ANSI code page, "UTF-8" where the system
    // runs on UTF-8.
    std::string ansiCodePage() const override;
    // The time of day in the user's long time format ("3:45:12 PM", "15:45:12"); empty when
    // the system cannot format it.
    std::u16string longTimeText(int hour, int minute, int second) const;
};

}  // namespace dwellmark::platform::win32
