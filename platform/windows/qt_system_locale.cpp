// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/qt_system_locale.h"

#include <windows.h>

#include <QString>
#include <QTime>

namespace dwellmark::platform {

namespace {

QString view(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

}  // namespace

QtSystemLocale::QtSystemLocale() : locale_(QLocale::system()), collator_(QLocale::system())
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

int QtSystemLocale::compareIgnoreCase(std::u16string_view a, std::u16string_view b) const
{
    return collator_.compare(view(a), view(b));
}

std::u16string QtSystemLocale::toLower(std::u16string_view text) const
{
    return locale_.toLower(view(text)).toStdU16String();
}

std::string QtSystemLocale::ansiCodePage() const
{
    return "CP" + std::to_string(GetACP());
}

std::u16string QtSystemLocale::longTimeText(int hour, int minute, int second) const
{
    // The long format without its time zone, which the clock of the day does not need.
    QString format = locale_.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t')).replace(QStringLiteral("  "), QStringLiteral(" "));
    return locale_.toString(QTime(hour, minute, second), format.trimmed()).toStdU16String();
}

}  // namespace dwellmark::platform
