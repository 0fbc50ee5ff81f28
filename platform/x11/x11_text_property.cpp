// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_text_property.h"

#include <QString>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace dwellmark::platform::x11 {

namespace {

std::string_view upToFirstNul(std::string_view bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

std::u16string fromUtf8(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdU16String();
}

std::u16string fromLatin1(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) text.push_back(static_cast<unsigned char>(byte));
    return text;
}

// Compound text starts out as ISO 8859-1 and only leaves it through an escape sequence, so a
// text without ESC is Latin-1 as it stands.
bool isPlainLatin1CompoundText(std::string_view bytes)
{
    return bytes.find('\x1b') == std::string_view::npos;
}

// Xlib knows every charset compound text can switch to. It needs the property's encoding as
// an atom of the same display, which is why Qt's Xlib display is used and not a second one.
std::u16string throughXlib(const PropertyReply& reply, Display* display)
{
    XTextProperty property;
    property.value = static_cast<unsigned char*>(xcb_get_property_value(reply.get()));
    property.encoding = reply->type;
    property.format = reply->format;
    property.nitems = static_cast<unsigned long>(xcb_get_property_value_length(reply.get()));

    char** list = nullptr;
    int count = 0;
    // A positive result counts characters Xlib could not convert and replaced: still a title.
    const int result = Xutf8TextPropertyToTextList(display, &property, &list, &count);
    std::u16string text;
    if (result >= 0 && list != nullptr && count > 0 && list[0] != nullptr) {
        text = fromUtf8(list[0]);
    }
    if (list != nullptr) XFreeStringList(list);
    return text;
}

}  // namespace

std::u16string decodeTextProperty(const PropertyReply& reply, const X11Atoms& atoms,
                                  _XDisplay* display)
{
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8) return {};
    const std::string_view bytes = bytes8(reply);
    if (reply->type == atoms.utf8String) return fromUtf8(upToFirstNul(bytes));
    if (reply->type == XCB_ATOM_STRING) return fromLatin1(upToFirstNul(bytes));
    if (reply->type == atoms.compoundText && isPlainLatin1CompoundText(bytes)) {
        return fromLatin1(upToFirstNul(bytes));
    }
    if (display == nullptr) return {};
    return throughXlib(reply, display);
}

}  // namespace dwellmark::platform::x11
