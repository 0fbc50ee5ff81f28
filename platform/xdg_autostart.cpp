// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg_autostart.h"

// Placeholder until the autostart entry is written for real.
namespace dwellmark::platform::XdgAutostart {

std::string entryPath()
{
    return {};
}
std::u16string readProgram()
{
    return {};
}
std::u16string writeProgram(const std::u16string&)
{
    return u"Autostart is not available yet";
}
void remove() {}

}  // namespace dwellmark::platform::XdgAutostart
