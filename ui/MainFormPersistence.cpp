// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder for settings, close sequence, session end and purge.
#include <QCloseEvent>

#include "UnitMainForm.h"

void TfrmMain::connectPersistenceHandlers() {}
void TfrmMain::loadDataFiles() {}
void TfrmMain::LoadSettings() {}
void TfrmMain::SaveSettings() {}
bool TfrmMain::runCloseSequence()
{
    return true;
}
void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (runCloseSequence()) event->accept();
    else event->ignore();
}
bool TfrmMain::WMQueryEndSession(bool)
{
    return true;
}
void TfrmMain::btnPurgeClick(bool) {}
