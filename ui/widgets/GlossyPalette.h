// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QPalette;

// The Glossy style sheet for `palette`: every tint(#rrggbb) of `sheetTemplate` becomes that
// colour under a light palette (window lighter than its text), and the same hue and
// saturation with the lightness turned over under a dark one. Colours named by palette(role)
// are left for Qt to take from the palette.
QString glossyStyleSheet(const QString& sheetTemplate, const QPalette& palette);

// Whether `palette` draws dark text on light windows.
bool isLightPalette(const QPalette& palette);
