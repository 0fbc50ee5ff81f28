// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

#include "core/days/application_colours.h"

// Colours of chart series that stand out from the chart's background under light and dark
// palettes alike: a series must be told from the background as a control's border must.
inline constexpr double kLeastSeriesContrast = 3.0;

// The WCAG contrast ratio of two colours, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// The colour of the `index`th series on `background`: hues far apart, each as light or as
// dark as it takes to reach kLeastSeriesContrast against the background.
QColor seriesColour(int index, const QColor& background);
// A colour of `hue` (0-359) that reaches kLeastSeriesContrast against `background`.
QColor contrastingHue(int hue, double saturation, const QColor& background);
// A colour of the reports' palette (core/days/application_colours.h) as it is, so that an
// application looks the same on the Days page as in the HTML report; where it would not
// stand out from `background` (a dark palette of another shade), its hue as light or as dark
// as it takes.
QColor reportColour(dwellmark::core::ChartColour colour, const QColor& background);
