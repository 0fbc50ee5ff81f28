// SPDX-License-Identifier: GPL-3.0-or-later
// The day journal: the tick adds each sample in memory, the saves append what waits to this
// machine's day file, the purge removes this machine's folder.
#include <QCheckBox>
#include <QSysInfo>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "Dialogs.h"
#include "OsPath.h"
#include "UnitMainForm.h"
#include "core/ini_file.h"
#include "core/journal/journal.h"
#include "core/journal/journal_owner.h"
#include "core/settings.h"
#include "core/text.h"
#include "days/DaysPage.h"
#include "privacy/PrivacyPage.h"

using namespace dwellmark;

namespace {

const core::LocalTimeZone& localZone()
{
    static const core::SystemTimeZone zone;
    return zone;
}

std::int64_t unixNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

QString journalMachineName(const QString& settingsFile, QString* refusal)
{
    QString host = QSysInfo::machineHostName();
    if (core::MachineNameProblem(host.toStdString())) host = QStringLiteral("this-machine");
    const core::Settings settings = core::ReadSettings(core::IniFile(osPath(settingsFile)), u"");
    if (!settings.daysMachine) return host;
    const QString asked = QString::fromStdU16String(*settings.daysMachine);
    if (const std::optional<std::string> problem = core::MachineNameProblem(asked.toStdString())) {
        if (refusal) {
            *refusal = QStringLiteral(
                           "[Days] Machine=%1 in %2 is refused: %3; the journal goes "
                           "under \"%4\".")
                           .arg(asked, settingsFile, QString::fromStdString(*problem), host);
        }
        return host;
    }
    return asked;
}

void TfrmMain::startJournal()
{
    QString refusal;
    const QString machine = journalMachineName(settingsFilePath(), &refusal);
    // Whose the machine's folder is: a second data folder with the same machine name writes
    // no journal there (said at its first save), rather than doubling every report.
    journal_ = std::make_unique<core::Journal>(
        std::filesystem::path(osPath(dataFilePath(QStringLiteral("journal/") + machine))),
        localZone(),
        std::filesystem::path(osPath(dataFilePath(QString::fromUtf8(core::kDataFolderOwnerFile)))));
    daysPage->setJournal(dataFilePath(QStringLiteral("journal")), machine);
    startPrivacy();
    if (!refusal.isEmpty()) {
        std::fprintf(stderr, "Dwellmark: %s\n", refusal.toLocal8Bit().constData());
        sayAtStartUp(refusal);
    }
}

void TfrmMain::recordJournalSample(const std::u16string& windowKey,
                                   const std::u16string& executableFileName,
                                   const std::u16string& imagePath, bool positive, bool negative)
{
    if (!journal_) return;
    const core::RuleSign sign = positive && negative ? core::RuleSign::Both
                                : positive           ? core::RuleSign::Positive
                                : negative           ? core::RuleSign::Negative
                                                     : core::RuleSign::None;
    // A new day has begun: the last one's file is finished right away, after the tick.
    if (journal_->addSample(unixNow(), windowKey, executableFileName, imagePath, sign))
        QTimer::singleShot(0, this, &TfrmMain::appendJournalAtDayEnd);
}

void TfrmMain::recordJournalSpan(core::JournalKind kind)
{
    if (!journal_) return;
    if (journal_->addSpanSample(unixNow(), kind))
        QTimer::singleShot(0, this, &TfrmMain::appendJournalAtDayEnd);
}

void TfrmMain::appendJournal()
{
    if (!journal_) return;
    journal_->write();
    // The Days page shows what the day files hold.
    daysPage->journalChanged();
}

void TfrmMain::appendJournalAtDayEnd()
{
    // With purge on exit the user wants no history on disk.
    if (cbxPurgeHistoryOnExit->isChecked()) return;
    try {
        appendJournal();
    } catch (const std::exception& error) {
        setStatusText(0, QStringLiteral("Journal not saved: ") + QString::fromUtf8(error.what()));
    }
}

void TfrmMain::purgeJournal()
{
    if (journal_) journal_->purge();
    daysPage->journalChanged();
}

void TfrmMain::startPrivacy()
{
    privacyPage->setJournal(journal_->machineFolder());
    connect(privacyPage, &PrivacyPage::rulesChanged, this,
            [this] { privacy_.setRules(privacyPage->rules()); });
    const QString refusal = privacyPage->load(
        dataFilePath(QString::fromStdU16String(std::u16string(core::kPrivacyFileName))));
    if (!refusal.isEmpty()) dialogs_.showError(refusal);
}
