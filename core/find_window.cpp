// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/find_window.h"

namespace dwellmark::core {

std::optional<std::u16string_view> WindowTitleFromReportLine(std::u16string_view line)
{
    std::u16string_view rest = line;
    // Last-access order puts " [" + last access + "] " in front of the duration.
    if (rest.starts_with(u" [")) {
        const std::size_t close = rest.find(u"] ", 2);
        if (close == std::u16string_view::npos) return std::nullopt;
        rest.remove_prefix(close + 2);
    }
    // The duration holds no blank; the key starts right after the one that follows it.
    const std::size_t blank = rest.find(u' ');
    if (blank == std::u16string_view::npos) return std::nullopt;
    rest.remove_prefix(blank + 1);
    // What follows the key (" [Last Access: hh:mm]") holds no "|", so the last one is the
    // key's own separator " | " (unless the executable's file name holds one itself).
    const std::size_t bar = rest.rfind(u'|');
    if (bar == std::u16string_view::npos) return std::nullopt;
    return rest.substr(0, bar == 0 ? 0 : bar - 1);
}

}  // namespace dwellmark::core
