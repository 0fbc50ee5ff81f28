// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlossyPalette.h"

#include <QColor>
#include <QPalette>
#include <QRegularExpression>

bool isLightPalette(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() >=
           palette.color(QPalette::WindowText).lightnessF();
}

QString glossyStyleSheet(const QString& sheetTemplate, const QPalette& palette)
{
    static const QRegularExpression tint(QStringLiteral("tint\\((#[0-9a-fA-F]{6})\\)"));
    const bool light = isLightPalette(palette);
    QString sheet;
    qsizetype done = 0;
    for (auto it = tint.globalMatch(sheetTemplate); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        sheet += sheetTemplate.mid(done, match.capturedStart() - done);
        QColor colour = QColor::fromString(match.captured(1));
        if (!light) {
            // Near-white surfaces become near-black ones, and the dark blue of a heading a
            // light one: the look keeps its hues while the light text of the palette reads.
            colour = QColor::fromHslF(colour.hslHueF(), colour.hslSaturationF(),
                                      1.0f - colour.lightnessF());
        }
        sheet += colour.name();
        done = match.capturedEnd();
    }
    sheet += sheetTemplate.mid(done);
    return sheet;
}
