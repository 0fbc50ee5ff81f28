// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <string>

// Core takes paths as the OS's own bytes; Qt holds them as text. This is the one crossing.
inline std::string osPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}
