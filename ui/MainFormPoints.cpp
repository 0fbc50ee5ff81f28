// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder for the point system's handlers.
#include "UnitMainForm.h"

void TfrmMain::connectPointHandlers() {}
void TfrmMain::loadRuleList() {}
void TfrmMain::GainLosePointWindowMatch(const std::u16string&, std::int32_t&, bool) {}
void TfrmMain::spineditWindowPointsKeyDown(int) {}
void TfrmMain::btnAddWindowPointsClick() {}
void TfrmMain::Delete2Click() {}
void TfrmMain::btnClearPointsClick() {}
