// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/usage_ledger.h"

namespace dwellmark::core {

std::u16string ExecutableFileName(std::u16string_view imagePath)
{
    // Linux paths use '/', paths recorded on Windows use '\'; either ends the folder part.
    const auto sep = imagePath.find_last_of(u"/\\");
    if (sep == std::u16string_view::npos) return std::u16string(imagePath);
    return std::u16string(imagePath.substr(sep + 1));
}

namespace {

// The data files hold one key per line, so a line break inside a title or path would split
// a record; each CR and LF becomes a blank instead.
void appendOnOneLine(std::u16string& key, std::u16string_view text)
{
    for (char16_t c : text) key.push_back(c == u'\r' || c == u'\n' ? u' ' : c);
}

}  // namespace

std::u16string MakeWindowKey(std::u16string_view title, std::u16string_view executableFileName)
{
    std::u16string key;
    key.reserve(title.size() + 3 + executableFileName.size());
    appendOnOneLine(key, title);
    key += u" | ";
    appendOnOneLine(key, executableFileName);
    return key;
}

std::u16string MakeApplicationKey(std::u16string_view executableFileName,
                                  std::u16string_view imagePath)
{
    std::u16string key;
    key.reserve(executableFileName.size() + 1 + imagePath.size());
    appendOnOneLine(key, executableFileName);
    key += u' ';
    appendOnOneLine(key, imagePath);
    return key;
}

}  // namespace dwellmark::core
