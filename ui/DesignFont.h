// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The window's design font is Tahoma. Where it is not installed the closest sans face stands
// in: a humanist face of about Tahoma's width first, set 5 % tighter, so the captions still
// fit the sizes the window was laid out for.
QString chooseDesignFontFamily(const QStringList& installedFamilies);

// The design font of the given character height in pixels (11 for the body text, the height
// that 8 points make at 96 dots per inch), optionally bold. Pixel heights keep the text in
// proportion to the window's device-independent layout at any screen resolution.
QFont designFont(int pixelHeight, bool bold = false);

// Only the size and weight, so a control keeps the family it inherits from the window.
QFont designFontVariant(int pixelHeight, bool bold);
