// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QApplication;
class Dialogs;

// "StartHiddenInTray" of section "MainSettings" in the settings file beside `programFile`;
// false when the file, the key or a valid value is missing.
bool readStartHiddenInTray(const QString& programFile);

// Applies the "Glossy" style sheet from the resources. When it cannot be applied, says so
// through `dialogs` and leaves the default look.
void applyGlossyStyle(QApplication& app, Dialogs& dialogs);
