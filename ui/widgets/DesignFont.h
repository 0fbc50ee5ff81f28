// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The window's design font is Tahoma. Where it is not installed the closest sans face stands
// in: a humanist face of about Tahoma's width first, set 5 % tighter, so the captions still
// fit the sizes the window was laid out for.
QString chooseDesignFontFamily(const QStringList& installedFamilies);

// How much larger than designed the window is drawn: the desktop's font size against the size
// that desktop uses by default, so that a user who asks the desktop for larger text gets it
// here too. Never smaller than designed, and at most three times as large.
double designScaleFor(double desktopPointSize, double defaultPointSize);
// The point size a desktop's own theme gives Qt programs by default, for XDG_CURRENT_DESKTOP
// (GNOME's Cantarell 11, Plasma's Noto Sans 10, Qt's own 9 elsewhere).
double defaultDesktopPointSize(const QString& currentDesktop);
// The desktop's font size as the platform theme hands it to Qt, as a design scale.
double desktopDesignScale();

// The scale the window is built at: 1 until start-up sets it, before the window is made.
double designScale();
void setDesignScale(double scale);
// A design length in pixels at the design scale.
int scaled(int designPixels);

// The design font of the given character height in pixels (11 for the body text, the height
// that 8 points make at 96 dots per inch), optionally bold. Pixel heights keep the text in
// proportion to the window's device-independent layout at any screen resolution. The height
// is a design height: it grows with the design scale.
QFont designFont(int pixelHeight, bool bold = false);

// Only the size and weight, so a control keeps the family it inherits from the window.
QFont designFontVariant(int pixelHeight, bool bold);
