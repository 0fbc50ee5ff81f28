// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QApplication;
class Dialogs;

// "StartHiddenInTray" of section "MainSettings" in the settings file named after
// `programFile` in `dataFolder` (beside the program when empty); false when the file, the key
// or a valid value is missing.
bool readStartHiddenInTray(const QString& programFile, const QString& dataFolder = QString());

// Applies the "Glossy" style sheet from the resources. When it cannot be applied, says so
// through `dialogs` and leaves the default look.
void applyGlossyStyle(QApplication& app, Dialogs& dialogs);
