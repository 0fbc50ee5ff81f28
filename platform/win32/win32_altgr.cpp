// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/win32_altgr.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/win32/win32_text.h"

namespace dwellmark::platform::win32 {

std::u16string TypedAtCtrlAltF(void* layout)
{
    BYTE keys[256] = {};
    // AltGr as the keyboard sends it: the left Ctrl and the right Alt.
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
    keys[VK_MENU] = keys[VK_RMENU] = 0x80;
    const HKL hkl = static_cast<HKL>(layout);
    const UINT scanCode = ::MapVirtualKeyExW('F', MAPVK_VK_TO_VSC, hkl);
    wchar_t text[8] = {};
    // Flag 4: the layout's dead-key state stays as it was, so the user's next key is not
    // changed by this question.
    const int got = ::ToUnicodeEx('F', scanCode, keys, text, 8, 4, hkl);
    if (got == 0) return {};
    // A dead key (-1) types its accent onto the next character: it types too.
    const int units = got < 0 ? 1 : got;
    return fromWide(text, static_cast<std::size_t>(units));
}

std::u16string CharacterAtCtrlAltF(const std::vector<void*>& layouts,
                                   const std::function<std::u16string(void*)>& typedOn)
{
    for (void* layout : layouts) {
        const std::u16string text = typedOn(layout);
        for (const char16_t c : text) {
            if (c >= 0x20 && c != 0x7F) return text;
        }
    }
    return {};
}

std::u16string CharacterAtCtrlAltF()
{
    const int count = ::GetKeyboardLayoutList(0, nullptr);
    if (count <= 0) return {};
    std::vector<HKL> found(static_cast<std::size_t>(count));
    const int got = ::GetKeyboardLayoutList(count, found.data());
    std::vector<void*> layouts(found.begin(), found.begin() + (got > 0 ? got : 0));
    return CharacterAtCtrlAltF(layouts, TypedAtCtrlAltF);
}

}  // namespace dwellmark::platform::win32
