// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

namespace dwellmark::core {

// The window title inside one line of the Windows view, in either order of the view:
//   "00:05:12 Report.txt - Editor | editor.exe [Last Access: 14:03]"   (time spent)
//   " [14:03] 00:05:12 Report.txt - Editor | editor.exe"              (last access)
// The title follows the blank after the duration and ends at the blank before the line's
// last "|", so a title that itself holds "|" comes out whole. Nothing when the line has no
// window key (a line the user typed into the view).
std::optional<std::u16string_view> WindowTitleFromReportLine(std::u16string_view line);

}  // namespace dwellmark::core
