// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesignFont.h"

#include <QFontDatabase>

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

QFont designFont(int pixelHeight, bool bold)
{
    static const QString family = chooseDesignFontFamily(QFontDatabase::families());
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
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
    font.setPixelSize(pixelHeight);
    // Only what is set here is resolved; the family still comes from the parent.
    font.setBold(bold);
    return font;
}
