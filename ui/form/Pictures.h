// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

// The pictures drawn at build time (tools/make_pictures.cpp), from the resources.

// Tray image `index` of the image list: 0 the monitor at rest, 1 with a tall green arrow up,
// 2 with a short green arrow up, 3 with a tall red arrow down, 4 with a short red arrow down.
QIcon trayImage(int index);
// The program picture at 32 pixels, for the "About" page.
QPixmap programPicture();
// The program picture at every size it was drawn at, for the window and the desktop.
QIcon programIcon();
