// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder: the report views are filled in MainFormReports.
#include "UnitMainForm.h"

void TfrmMain::connectReportHandlers() {}
void TfrmMain::SortRefreshRichEdits() {}
void TfrmMain::cbxPauseLiveDataClick() {}
void TfrmMain::btnRefreshClick() {}
void TfrmMain::rdoSortByTimeSpentClick() {}
void TfrmMain::rdoSortByLastAccessClick() {}
