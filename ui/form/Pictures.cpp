// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pictures.h"

#include <QString>

QIcon trayImage(int index)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/pictures/tray%1.png").arg(index), QSize(16, 16));
    icon.addFile(QStringLiteral(":/pictures/tray%1@2x.png").arg(index), QSize(32, 32));
    return icon;
}

QPixmap programPicture()
{
    return QPixmap(QStringLiteral(":/pictures/dwellmark-32.png"));
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/pictures/dwellmark-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}
