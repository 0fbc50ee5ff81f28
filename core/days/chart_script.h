// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace dwellmark::core {

// The chart library the HTML report inlines (Debian's libjs-chart.js, copied in at build time,
// its licence header included), so that the page needs no network.
std::string_view ChartScript();

}  // namespace dwellmark::core
