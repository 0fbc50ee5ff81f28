// SPDX-License-Identifier: GPL-3.0-or-later
// Requests handed over by a later start of the program on the same data folder.
#include <QLineEdit>

#include "UnitMainForm.h"

void TfrmMain::showOnRequest()
{
    restoreMainWindow();
}

void TfrmMain::findOnRequest(const QString& text)
{
    // The same as the hotkey, whether or not the hotkey could be registered: on desktops
    // without global hotkeys this request is how the user's own key binding reaches us.
    WMHotKey(kHotkeyId);
    edtFindActivateWindow->insert(text);
}
