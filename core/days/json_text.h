// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace dwellmark::core {

// `text` (UTF-8) as a JSON string. Inside an HTML page, "<", ">", "&" and the two Unicode line
// separators are escaped too, so that no text can end the script it stands in.
void AppendJsonString(std::string& out, std::string_view text, bool insideHtml);

}  // namespace dwellmark::core
