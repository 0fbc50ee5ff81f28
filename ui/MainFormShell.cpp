// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder for the desktop shell: tray, hotkey, find, sounds, autostart, product page.
#include <QApplication>
#include <QEvent>

#include "UnitMainForm.h"

void TfrmMain::connectShellHandlers() {}
void TfrmMain::tmrStartupTimer() {}
void TfrmMain::WMHotKey(int) {}
void TfrmMain::btnLoadSoundPositiveWindowClick() {}
void TfrmMain::btnLoadSoundNegativeWindowClick() {}
void TfrmMain::btnMinuteToPlayLoadClick() {}
void TfrmMain::edtSoundMinuteToPlayChange(QLineEdit*) {}
void TfrmMain::cbxAlwaysOnTopClick() {}
void TfrmMain::cbxStartWithWindowsClick() {}
void TfrmMain::btnRegisterClick() {}
void TfrmMain::edtFindActivateWindowKeyDown(int) {}
void TfrmMain::Restore1Click() {}
void TfrmMain::Exit1Click()
{
    QApplication::quit();
}
void TfrmMain::ApplicationEvents1Minimize() {}
void TfrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
}
