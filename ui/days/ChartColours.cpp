// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartColours.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor contrastingHue(int hue, double saturation, const QColor& background)
{
    // From a middle lightness away from the background's, until the series stands out; at
    // the far end (black or white) every background gives at least 4.5:1.
    const bool darkBackground = luminance(background) < 0.18;
    double lightness = darkBackground ? 0.6 : 0.42;
    const double step = darkBackground ? 0.02 : -0.02;
    QColor colour;
    for (;;) {
        colour = QColor::fromHslF(static_cast<float>(hue) / 360.0f, static_cast<float>(saturation),
                                  static_cast<float>(std::clamp(lightness, 0.0, 1.0)));
        if (contrastRatio(colour, background) >= kLeastSeriesContrast || lightness <= 0.0 ||
            lightness >= 1.0)
            return colour;
        lightness += step;
    }
}

QColor seriesColour(int index, const QColor& background)
{
    // Hues far from the red and green that mark wasted and economized time; beyond them the
    // golden angle keeps neighbouring series apart however many there are.
    static constexpr int kHues[] = {210, 35, 275, 180, 55, 310, 240, 90};
    constexpr int kNamed = static_cast<int>(std::size(kHues));
    const int hue = index < kNamed ? kHues[index] : (kHues[0] + index * 137) % 360;
    return contrastingHue(hue, 0.65, background);
}

QColor reportColour(dwellmark::core::ChartColour colour, const QColor& background)
{
    const QColor wanted(colour.red, colour.green, colour.blue);
    if (contrastRatio(wanted, background) >= kLeastSeriesContrast) return wanted;
    return contrastingHue(std::max(wanted.hslHue(), 0), wanted.hslSaturationF(), background);
}
