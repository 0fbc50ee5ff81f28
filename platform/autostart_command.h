// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace dwellmark::platform {

// What the per-user autostart entry starts: a program file and the arguments it is given.
struct AutostartCommand {
    std::u16string program;  // empty: there is no entry
    std::vector<std::u16string> arguments;

    friend bool operator==(const AutostartCommand&, const AutostartCommand&) = default;
};

}  // namespace dwellmark::platform
