// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartupOptions.h"

#include <QApplication>
#include <QFile>

#include "Dialogs.h"

bool readStartHiddenInTray(const QString&)
{
    return false;
}

void applyGlossyStyle(QApplication& app, Dialogs& dialogs)
{
    QFile sheet(QStringLiteral(":/style/glossy.qss"));
    if (!sheet.open(QIODevice::ReadOnly)) {
        dialogs.showError(QStringLiteral("Unable to apply the Glossy style: ") + sheet.errorString());
        return;
    }
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}
