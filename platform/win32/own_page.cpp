// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/own_page.h"

namespace dwellmark::platform::win32 {

namespace {

char16_t lowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool endsWithIgnoringCase(std::u16string_view text, std::u16string_view suffix)
{
    if (text.size() < suffix.size()) return false;
    text.remove_prefix(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (lowerAscii(text[i]) != suffix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsOwnPagePath(std::u16string_view path)
{
    const bool drive =
        path.size() > 3 &&
        ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')) &&
        path[1] == u':' && path[2] == u'\\';
    const bool share = path.size() > 2 && path[0] == u'\\' && path[1] == u'\\';
    if (!drive && !share) return false;
    if (!endsWithIgnoringCase(path, u".html")) return false;
    // After the drive's colon, nothing Windows refuses in a name: no second stream (a:b),
    // no quotes or wildcards, no control characters.
    for (std::size_t i = 2; i < path.size(); ++i) {
        const char16_t c = path[i];
        if (c < 0x20 || c == u':' || c == u'"' || c == u'*' || c == u'?' || c == u'<' ||
            c == u'>' || c == u'|') {
            return false;
        }
    }
    // No "\\?\" device paths and no ".." steps out of the folder named.
    return path.find(u"\\..\\") == std::u16string_view::npos && path.substr(0, 4) != u"\\\\?\\" &&
           path.substr(0, 4) != u"\\\\.\\";
}

}  // namespace dwellmark::platform::win32
