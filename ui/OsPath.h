// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

// Core takes paths as the OS's own bytes, which on Windows are UTF-8 (the core's Windows side
// hands them to the wide W functions, so any name survives, whatever the ANSI code page); Qt
// holds them as text. These are the one crossing.
inline std::string osPath(const QString& path)
{
#ifdef _WIN32
    return path.toUtf8().toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

inline QString qtPath(const std::string& path)
{
#ifdef _WIN32
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
#else
    return QFile::decodeName(QByteArray::fromStdString(path));
#endif
}
