// SPDX-License-Identifier: GPL-3.0-or-later
// The point system: the rule editor, the rule file, and applying each tick's scoring to the
// tray, the labels, the total and the players.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include "Dialogs.h"
#include "OsPath.h"
#include "UnitMainForm.h"
#include "core/point_files.h"
#include "core/point_rule.h"
#include "core/point_scoring.h"
#include "widgets/TMediaPlayer.h"

using namespace dwellmark;

namespace {

const QString kRuleFileName = QStringLiteral("windowpoints.txt");

QString qtext(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

}  // namespace

void TfrmMain::connectPointHandlers()
{
    connect(btnAddWindowPoints, &QPushButton::clicked, this, &TfrmMain::btnAddWindowPointsClick);
    connect(btnClearPoints, &QPushButton::clicked, this, &TfrmMain::btnClearPointsClick);
    connect(Delete2, &QAction::triggered, this, &TfrmMain::Delete2Click);
    lstbxWindowPoints->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstbxWindowPoints, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                popupWindowPoints->popup(lstbxWindowPoints->viewport()->mapToGlobal(pos));
            });
}

std::vector<std::u16string> TfrmMain::ruleEntries() const
{
    std::vector<std::u16string> entries;
    const int count = lstbxWindowPoints->count();
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        entries.push_back(lstbxWindowPoints->item(i)->text().toStdU16String());
    }
    return entries;
}

void TfrmMain::insertRuleEntry(const std::u16string& entry)
{
    const std::size_t row = core::SortedRuleInsertPosition(ruleEntries(), entry, desktop_.locale());
    lstbxWindowPoints->insertItem(static_cast<int>(row), qtext(entry));
}

void TfrmMain::loadRuleList()
{
    const QString path = dataFilePath(kRuleFileName);
    if (!QFileInfo::exists(path)) return;
    try {
        const core::RuleListFile file = core::ReadRuleListFile(osPath(path), desktop_.locale());
        lstbxWindowPoints->clear();
        for (const std::u16string& entry : file.entries) lstbxWindowPoints->addItem(qtext(entry));
        ruleListEncoding_ = file.encoding;
    } catch (const core::FileError& error) {
        ruleListUnreadable_ = true;
        dialogs_.showError(QString::fromUtf8(error.what()));
    }
}

void TfrmMain::SaveRuleListToFile()
{
    if (ruleListUnreadable_) return;
    core::WriteRuleListFile(ruleEntries(), osPath(dataFilePath(kRuleFileName)), ruleListEncoding_);
}

void TfrmMain::playRuleSound(TMediaPlayer* player, const QString& fileName)
{
    player->setFileName(fileName);
    // A sound that exists but cannot be opened is skipped like a missing one; the tick goes on.
    if (player->open()) player->play();
}

void TfrmMain::GainLosePointWindowMatch(const std::u16string& windowKey, std::int32_t& pointSeconds,
                                        bool windowSwitched)
{
    core::ScoringInput in;
    in.windowKey = windowKey;
    in.pointSeconds = pointSeconds;
    in.windowSwitched = windowSwitched;
    in.trayIconIndex = trayIconIndex();
    in.totalPoints = spineditTotalPoints->value();
    in.totalPositiveSeconds = totalPositiveSeconds;
    in.totalNegativeSeconds = totalNegativeSeconds;
    in.playPositiveSound = cbxPlaySoundPositiveWindow->isChecked();
    in.playNegativeSound = cbxPlaySoundNegativeWindow->isChecked();
    in.soundFileExists = [this](bool positive) {
        return QFileInfo((positive ? edtSoundPositiveWindow : edtSoundNegativeWindow)->text())
            .isFile();
    };
    const core::ScoringOutcome out =
        core::GainLosePointWindowMatch(ruleEntries(), in, pointMatcher_);

    pointSeconds = out.pointSeconds;
    totalPositiveSeconds = out.totalPositiveSeconds;
    totalNegativeSeconds = out.totalNegativeSeconds;
    if (out.economizedTimeText) showFittedText(lblEconomizedTime, qtext(*out.economizedTimeText));
    if (out.wastedTimeText) showFittedText(lblWastedTime, qtext(*out.wastedTimeText));
    if (out.playPositiveSound) playRuleSound(mediaPositiveSound, edtSoundPositiveWindow->text());
    if (out.playNegativeSound) playRuleSound(mediaNegativeSound, edtSoundNegativeWindow->text());
    setTrayIconIndex(out.trayIconIndex);
    if (out.statusText) setStatusText(0, qtext(*out.statusText));
    if (out.totalPointsChanged) spineditTotalPoints->setValue(out.totalPoints);
    if (out.balloonText) showTrayBalloon(qtext(*out.balloonText), cbxShowBalloonHint->isChecked());
    setTrayHint(qtext(out.trayTooltip));
}

void TfrmMain::spineditWindowPointsKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) btnAddWindowPointsClick();
}

void TfrmMain::btnAddWindowPointsClick()
{
    const std::u16string pattern = core::TrimRulePattern(edtWindowPoint->text().toStdU16String());
    if (pattern.empty()) {
        edtWindowPoint->setFocus();
        dialogs_.showMessage(QStringLiteral("Cannot add empty Window"));
        return;
    }
    if (spineditWindowPoints->value() == 0) {
        spineditWindowPoints->setFocus();
        dialogs_.showMessage(QStringLiteral("Cannot add 0 points. Must be positive or negative."));
        return;
    }
    insertRuleEntry(core::FormatRuleEntry(spineditWindowPoints->value(),
                                          spineditWindowMinutes->value(),
                                          cbxPointWindowRegex->isChecked(), pattern));
    edtWindowPoint->clear();
}

void TfrmMain::Delete2Click()
{
    const QList<QListWidgetItem*> selected = lstbxWindowPoints->selectedItems();
    if (selected.isEmpty()) return;
    delete lstbxWindowPoints->takeItem(lstbxWindowPoints->row(selected.first()));
    // The list moves its selection to a neighbour of the taken entry; left there, a second
    // (or a held) Del would delete rules nobody chose.
    lstbxWindowPoints->setCurrentItem(nullptr);
    lstbxWindowPoints->clearSelection();
}

void TfrmMain::btnClearPointsClick()
{
    if (dialogs_.askYesNo(QStringLiteral("Clear Points"),
                          QStringLiteral("Are you sure you wish to clear your total points?"))) {
        spineditTotalPoints->setValue(0);
    }
}
