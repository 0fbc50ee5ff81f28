// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/keyed_map.h"

namespace dwellmark::core {

// Where the user's time went: sample counts (one sample = one 3-second tick), last-access
// texts and point seconds, per window key and per application key.
// The three window maps share one key space and the two application maps another, so each
// key text is held once.
struct UsageLedger {
    UsageLedger() : UsageLedger(std::make_shared<KeySpace>(), std::make_shared<KeySpace>()) {}

    CountMap dictWindows;
    TextMap dictWindowsLastAccess;
    CountMap dictApplications;
    TextMap dictApplicationsLastAccess;
    CountMap dictPointWindows;

private:
    UsageLedger(const std::shared_ptr<KeySpace>& windowKeys,
                const std::shared_ptr<KeySpace>& applicationKeys)
        : dictWindows(windowKeys),
          dictWindowsLastAccess(windowKeys),
          dictApplications(applicationKeys),
          dictApplicationsLastAccess(applicationKeys),
          dictPointWindows(windowKeys)
    {
    }
};

// Seconds one sample stands for.
inline constexpr std::int32_t kSecondsPerSample = 3;

// The part of an image path after its last path separator ('/' or '\'); the whole path
// when it has none; empty when the path ends in a separator.
std::u16string ExecutableFileName(std::u16string_view imagePath);
// Title + " | " + executable file name. Each CR and LF of the title becomes a blank, so
// that every data file stays one key per line.
std::u16string MakeWindowKey(std::u16string_view title, std::u16string_view executableFileName);
// Executable file name + " " + image path (line breaks become blanks here too).
std::u16string MakeApplicationKey(std::u16string_view executableFileName,
                                  std::u16string_view imagePath);

}  // namespace dwellmark::core
