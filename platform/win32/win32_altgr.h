// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dwellmark::platform::win32 {

// Windows reports AltGr as Ctrl+Alt, so a hotkey on Ctrl+Alt+F takes AltGr+F from every
// program, and on several European layouts (Hungarian, Czech, Slovak) that key types a
// character ("[" on Hungarian). What the key types is asked of each installed layout.

// What `layout` (an HKL) types at Ctrl+Alt+F: its characters, or a dead key's; empty when
// it types nothing.
std::u16string TypedAtCtrlAltF(void* layout);

// The text the first of `layouts` that types a character at Ctrl+Alt+F types there, as
// `typedOn` tells for each; empty when none does. Control characters are no typing.
std::u16string CharacterAtCtrlAltF(const std::vector<void*>& layouts,
                                   const std::function<std::u16string(void*)>& typedOn);

// The same for the layouts installed for this user.
std::u16string CharacterAtCtrlAltF();

}  // namespace dwellmark::platform::win32
