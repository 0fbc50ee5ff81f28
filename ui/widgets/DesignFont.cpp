// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesignFont.h"

#include <QFontDatabase>
#include <algorithm>
#include <cmath>

namespace {

double g_designScale = 1.0;

}  // namespace

double designScaleFor(double desktopPointSize, double defaultPointSize)
{
    if (!(desktopPointSize > 0) || !(defaultPointSize > 0)) return 1.0;
    return std::clamp(desktopPointSize / defaultPointSize, 1.0, 3.0);
}

double defaultDesktopPointSize(const QString& currentDesktop)
{
    const QStringList desktops = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const auto on = [&desktops](const char* name) {
        return desktops.contains(QLatin1String(name), Qt::CaseInsensitive);
    };
    if (on("KDE")) return 10.0;
    if (on("GNOME")) return 11.0;
    return 9.0;
}

double desktopDesignScale()
{
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    return designScaleFor(desktop.pointSizeF(),
                          defaultDesktopPointSize(qEnvironmentVariable("XDG_CURRENT_DESKTOP")));
}

double designScale()
{
    return g_designScale;
}

void setDesignScale(double scale)
{
    g_designScale = scale;
}

int scaled(int designPixels)
{
    return static_cast<int>(std::lround(designPixels * g_designScale));
}

QString chooseDesignFontFamily(const QStringList& installedFamilies)
{
    // Tahoma, then faces in order of likeness: DejaVu Sans Condensed shares Tahoma's humanist
    // shapes and nearly its width; the Arial-metric faces come next; plain DejaVu Sans is
    // alike in shape but wider, so captions may clip.
    static const char* const preferred[] = {
        "Tahoma",   "DejaVu Sans Condensed", "Liberation Sans", "Arial", "Nimbus Sans",
        "FreeSans", "DejaVu Sans",           "Noto Sans"};
    for (const char* family : preferred) {
        const QString name = QString::fromLatin1(family);
        if (installedFamilies.contains(name, Qt::CaseInsensitive)) return name;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

namespace {

// A character height at the design scale, rounded down: letters rarely grow in exact
// proportion (hinting widens them), and rounding down keeps every caption inside its scaled
// place.
int scaledCharacterHeight(int pixelHeight)
{
    return std::max(1, static_cast<int>(pixelHeight * g_designScale));
}

}  // namespace

QFont designFont(int pixelHeight, bool bold)
{
    static const QString family = chooseDesignFontFamily(QFontDatabase::families());
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(scaledCharacterHeight(pixelHeight));
    font.setBold(bold);
    // Every stand-in runs a little wider than Tahoma; 5 % less advance per letter lets the
    // longest captions fit the widths the window was laid out for.
    if (family.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) != 0) {
        font.setLetterSpacing(QFont::PercentageSpacing, 95);
    }
    return font;
}

QFont designFontVariant(int pixelHeight, bool bold)
{
    QFont font;
    font.setPixelSize(scaledCharacterHeight(pixelHeight));
    // Only what is set here is resolved; the family still comes from the parent.
    font.setBold(bold);
    return font;
}
