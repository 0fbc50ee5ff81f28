// SPDX-License-Identifier: GPL-3.0-or-later
#include "privacy/PrivacyPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "OsPath.h"
#include "core/journal/journal_reader.h"
#include "core/journal/journal_writer.h"
#include "core/point_scoring.h"
#include "core/privacy/privacy_filter.h"
#include "core/text_collation.h"
#include "core/text_file.h"

using namespace dwellmark;

namespace {

QString qtext(std::u16string_view text)
{
    return QString::fromStdU16String(std::u16string(text));
}

core::CivilDate systemToday()
{
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return core::SystemTimeZone().toLocal(now).date;
}

// The captions of the three outcomes, in the order of the action box.
const core::PrivacyAction kActions[] = {core::PrivacyAction::HideTitle,
                                        core::PrivacyAction::CountAsPrivate,
                                        core::PrivacyAction::DontRecord};

QString actionCaption(core::PrivacyAction action)
{
    switch (action) {
        case core::PrivacyAction::HideTitle:
            return QStringLiteral("Hide the title");
        case core::PrivacyAction::CountAsPrivate:
            return QStringLiteral("Count as private time");
        case core::PrivacyAction::DontRecord:
            return QStringLiteral("Don't record");
    }
    return {};
}

QString ruleText(const core::PrivacyRule& rule)
{
    return actionCaption(rule.action) +
           (rule.kind == core::RuleKind::Regex ? QStringLiteral(", regular expression: ")
                                               : QStringLiteral(": ")) +
           qtext(rule.pattern);
}

QString fateText(const core::PrivacyDecision& decision)
{
    switch (decision.fate) {
        case core::WindowFate::Hide:
        case core::WindowFate::Keep:
            return qtext(decision.key);
        case core::WindowFate::Private:
            return QStringLiteral("counted as private time");
        case core::WindowFate::Drop:
            return QStringLiteral("not recorded");
    }
    return {};
}

QLabel* labelFor(const QString& caption, QWidget* buddy, const char* name, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

}  // namespace

PrivacyPage::PrivacyPage(QWidget* parent) : QScrollArea(parent), today_(systemToday)
{
    setObjectName(QStringLiteral("tabPrivacy"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Privacy page"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("PanelPrivacy"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);

    // The letters left free by the pages and the bottom panel, which are always in sight.
    recordNoTitles =
        new QCheckBox(QStringLiteral("Record no w&indow titles (programs only)"), content);
    recordNoTitles->setObjectName(QStringLiteral("cbxRecordNoTitles"));
    column->addWidget(recordNoTitles);

    ruleList = new QListWidget(content);
    ruleList->setObjectName(QStringLiteral("lstPrivacyRules"));
    ruleList->setAccessibleName(QStringLiteral("Privacy rules"));
    auto* listLabel = labelFor(QStringLiteral("Privacy rules, applied before a title is kept:"),
                               ruleList, "lblPrivacyRules", content);
    column->addWidget(listLabel);
    column->addWidget(ruleList, 1);

    pattern = new QLineEdit(content);
    pattern->setObjectName(QStringLiteral("edtPrivacyPattern"));
    pattern->setPlaceholderText(QStringLiteral("A piece of \"title | program\""));
    regex = new QCheckBox(QStringLiteral("Regular e&xpression"), content);
    regex->setObjectName(QStringLiteral("cbxPrivacyRegex"));
    auto* patternRow = new QHBoxLayout;
    patternRow->addWidget(
        labelFor(QStringLiteral("Patter&n:"), pattern, "lblPrivacyPattern", content));
    patternRow->addWidget(pattern, 1);
    patternRow->addWidget(regex);
    column->addLayout(patternRow);

    action = new QComboBox(content);
    action->setObjectName(QStringLiteral("cmbPrivacyAction"));
    for (const core::PrivacyAction a : kActions) action->addItem(actionCaption(a));
    addRule = new QPushButton(QStringLiteral("A&dd rule"), content);
    addRule->setObjectName(QStringLiteral("btnAddPrivacyRule"));
    removeRule = new QPushButton(QStringLiteral("Remo&ve rule"), content);
    removeRule->setObjectName(QStringLiteral("btnRemovePrivacyRule"));
    removeRule->setEnabled(false);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(
        labelFor(QStringLiteral("When it mat&ches:"), action, "lblPrivacyAction", content));
    actionRow->addWidget(action);
    actionRow->addWidget(addRule);
    actionRow->addWidget(removeRule);
    actionRow->addStretch(1);
    column->addLayout(actionRow);

    preset = new QComboBox(content);
    preset->setObjectName(QStringLiteral("cmbPrivacyPreset"));
    for (const core::PrivacyPreset& p : core::PrivacyPresets()) preset->addItem(qtext(p.name));
    addPreset = new QPushButton(QStringLiteral("Add t&hese rules"), content);
    addPreset->setObjectName(QStringLiteral("btnAddPrivacyPreset"));
    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(
        labelFor(QStringLiteral("Pr&esets:"), preset, "lblPrivacyPreset", content));
    presetRow->addWidget(preset);
    presetRow->addWidget(addPreset);
    presetRow->addStretch(1);
    column->addLayout(presetRow);

    preview = new QListWidget(content);
    preview->setObjectName(QStringLiteral("lstPrivacyPreview"));
    column->addWidget(labelFor(QStringLiteral("Today's windows it would chan&ge:"), preview,
                               "lblPrivacyPreview", content));
    column->addWidget(preview, 1);

    status = new QLabel(content);
    status->setObjectName(QStringLiteral("lblPrivacyStatus"));
    status->setWordWrap(true);
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(status);
    setWidget(content);

    setTabOrder(recordNoTitles, ruleList);
    setTabOrder(ruleList, pattern);
    setTabOrder(pattern, regex);
    setTabOrder(regex, action);
    setTabOrder(action, addRule);
    setTabOrder(addRule, removeRule);
    setTabOrder(removeRule, preset);
    setTabOrder(preset, addPreset);
    setTabOrder(addPreset, preview);

    connect(recordNoTitles, &QCheckBox::toggled, this, [this](bool on) {
        rules_.recordNoTitles = on;
        commit(on ? QStringLiteral("Window titles are no longer recorded, only programs.")
                  : QStringLiteral("Window titles are recorded again."));
    });
    connect(addRule, &QPushButton::clicked, this, &PrivacyPage::addEditedRule);
    connect(pattern, &QLineEdit::returnPressed, this, &PrivacyPage::addEditedRule);
    connect(removeRule, &QPushButton::clicked, this, &PrivacyPage::removeSelectedRule);
    connect(addPreset, &QPushButton::clicked, this, &PrivacyPage::addChosenPreset);
    connect(ruleList, &QListWidget::currentRowChanged, this, &PrivacyPage::selectRule);
    connect(pattern, &QLineEdit::textChanged, this, &PrivacyPage::updatePreview);
    connect(regex, &QCheckBox::toggled, this, &PrivacyPage::updatePreview);
    connect(action, &QComboBox::currentIndexChanged, this, &PrivacyPage::updatePreview);
}

PrivacyPage::~PrivacyPage() = default;

QString PrivacyPage::load(const QString& ruleFile)
{
    ruleFile_ = osPath(ruleFile);
    ruleFileRefused_ = false;
    rules_ = {};
    QString said;
    // Anything at the name is read or refused: a folder there is no file to replace either.
    if (QFileInfo::exists(ruleFile)) {
        try {
            const core::PrivacyFile file = core::ReadPrivacyFile(ruleFile_);
            rules_ = file.rules;
            if (file.linesNotUnderstood > 0) {
                said = QStringLiteral("%1 lines of \"%2\" are no privacy rule and were left out.")
                           .arg(file.linesNotUnderstood)
                           .arg(ruleFile);
            }
        } catch (const std::exception& error) {
            ruleFileRefused_ = true;
            said = QString::fromUtf8(error.what()) +
                   QStringLiteral(
                       " The privacy rules are not applied, and the file is left as "
                       "it is.");
        }
    }
    {
        const QSignalBlocker quiet(recordNoTitles);
        recordNoTitles->setChecked(rules_.recordNoTitles);
    }
    fillRuleList();
    status->setText(said);
    emit rulesChanged();
    return ruleFileRefused_ ? said : QString();
}

void PrivacyPage::setJournal(const std::filesystem::path& machineFolder)
{
    machineFolder_ = machineFolder;
    todayRead_ = false;
    if (isVisible()) readTodaysWindows();
}

void PrivacyPage::setToday(std::function<core::CivilDate()> today)
{
    today_ = std::move(today);
    todayRead_ = false;
}

void PrivacyPage::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Read again at each showing: the day grows with every save.
    readTodaysWindows();
}

void PrivacyPage::readTodaysWindows()
{
    todaysKeys_.clear();
    todayRead_ = true;
    if (!machineFolder_.empty()) {
        std::unordered_set<std::u16string> seen;
        try {
            const core::JournalDay day =
                core::ReadJournalDay(core::JournalDayFile(machineFolder_, today_()));
            for (const core::JournalLine& line : day.lines) {
                if (line.kind != core::JournalKind::Window) continue;
                if (seen.insert(line.windowKey).second) todaysKeys_.push_back(line.windowKey);
            }
        } catch (const std::exception&) {
            // No file yet today, or one that cannot be read: nothing to preview.
        }
    }
    updatePreview();
}

std::optional<core::PrivacyRule> PrivacyPage::editedRule() const
{
    const std::u16string text = pattern->text().toStdU16String();
    if (text.empty()) return std::nullopt;
    core::PrivacyRule rule;
    rule.pattern = text;
    rule.kind = regex->isChecked() ? core::RuleKind::Regex : core::RuleKind::Plain;
    rule.action = kActions[std::max(0, action->currentIndex())];
    return rule;
}

void PrivacyPage::updatePreview()
{
    // What the rule in the editor would do; without one, the selected rule; else all of them.
    core::PrivacyRules shown;
    if (const std::optional<core::PrivacyRule> edited = editedRule()) {
        shown.rules = {*edited};
    } else if (const int row = ruleList->currentRow();
               row >= 0 && row < static_cast<int>(rules_.rules.size())) {
        shown.rules = {rules_.rules[static_cast<std::size_t>(row)]};
    } else {
        shown = rules_;
    }
    preview->clear();
    int rows = 0;
    for (const std::u16string& key : todaysKeys_) {
        const core::PrivacyDecision decision = core::DecidePrivacy(shown, key, matcher_);
        if (decision.fate == core::WindowFate::Keep && decision.key == key) continue;
        if (rows++ == kMostPreviewRows) break;
        preview->addItem(qtext(key) + QStringLiteral("  \u2192  ") + fateText(decision));
    }
    preview->setAccessibleName(QStringLiteral("Today's windows it would change: %1")
                                   .arg(std::min(rows, kMostPreviewRows)));
}

QStringList PrivacyPage::previewLines() const
{
    QStringList lines;
    for (int i = 0; i < preview->count(); ++i) lines << preview->item(i)->text();
    return lines;
}

void PrivacyPage::fillRuleList()
{
    const QSignalBlocker quiet(ruleList);
    ruleList->clear();
    for (const core::PrivacyRule& rule : rules_.rules) ruleList->addItem(ruleText(rule));
    removeRule->setEnabled(false);
    updatePreview();
}

void PrivacyPage::selectRule(int row)
{
    removeRule->setEnabled(row >= 0);
    if (row < 0 || row >= static_cast<int>(rules_.rules.size())) return;
    const core::PrivacyRule& rule = rules_.rules[static_cast<std::size_t>(row)];
    // The editor shows the rule, so that a changed copy can be added in its place.
    const QSignalBlocker quietPattern(pattern), quietRegex(regex), quietAction(action);
    pattern->setText(qtext(rule.pattern));
    regex->setChecked(rule.kind == core::RuleKind::Regex);
    action->setCurrentIndex(static_cast<int>(rule.action));
    updatePreview();
}

void PrivacyPage::addEditedRule()
{
    const std::optional<core::PrivacyRule> rule = editedRule();
    if (!rule) {
        status->setText(QStringLiteral("Type a piece of the window's title or program first."));
        pattern->setFocus();
        return;
    }
    if (rule->kind == core::RuleKind::Regex) {
        const core::RegexResult test = matcher_.test(rule->pattern, u"");
        if (test.outcome == core::RegexOutcome::InvalidPattern) {
            status->setText(qtext(core::RegexProblemText(rule->pattern, test)));
            pattern->setFocus();
            return;
        }
    }
    if (rule->pattern.find_first_of(u"\r\n") != std::u16string::npos) {
        status->setText(QStringLiteral("A pattern is one line."));
        return;
    }
    for (const core::PrivacyRule& existing : rules_.rules) {
        if (existing == *rule) {
            status->setText(QStringLiteral("This rule is in the list already."));
            return;
        }
    }
    rules_.rules.push_back(*rule);
    fillRuleList();
    pattern->clear();
    commit(QStringLiteral("Rule added: ") + ruleText(*rule));
}

void PrivacyPage::removeSelectedRule()
{
    const int row = ruleList->currentRow();
    if (row < 0 || row >= static_cast<int>(rules_.rules.size())) return;
    const QString text = ruleText(rules_.rules[static_cast<std::size_t>(row)]);
    rules_.rules.erase(rules_.rules.begin() + row);
    fillRuleList();
    if (ruleList->count() > 0) ruleList->setCurrentRow(std::min(row, ruleList->count() - 1));
    commit(QStringLiteral("Rule removed: ") + text);
}

void PrivacyPage::addChosenPreset()
{
    const std::vector<core::PrivacyPreset>& presets = core::PrivacyPresets();
    const int index = preset->currentIndex();
    if (index < 0 || index >= static_cast<int>(presets.size())) return;
    int added = 0;
    for (const core::PrivacyRule& rule : presets[static_cast<std::size_t>(index)].rules) {
        if (rule.pattern.empty()) {
            // The blank preset: the editor is the user's, with the preset's outcome.
            ruleList->setCurrentRow(-1);
            pattern->clear();
            regex->setChecked(rule.kind == core::RuleKind::Regex);
            action->setCurrentIndex(static_cast<int>(rule.action));
            pattern->setFocus();
            status->setText(QStringLiteral("Type your pattern, then Add rule."));
            continue;
        }
        bool present = false;
        for (const core::PrivacyRule& existing : rules_.rules) present |= existing == rule;
        if (present) continue;
        rules_.rules.push_back(rule);
        ++added;
    }
    if (added == 0) return;
    fillRuleList();
    commit(QStringLiteral("%1 rules of \"%2\" added.").arg(added).arg(preset->currentText()));
}

void PrivacyPage::commit(const QString& said)
{
    QString text = said;
    if (ruleFileRefused_) {
        text += QStringLiteral(
            " It applies until Dwellmark ends: the rule file was refused at "
            "start and is not replaced.");
    } else if (!ruleFile_.empty()) {
        try {
            core::WritePrivacyFile(rules_, ruleFile_);
        } catch (const std::exception& error) {
            text += QStringLiteral(" It applies until Dwellmark ends, but was not saved: ") +
                    QString::fromUtf8(error.what());
        }
    }
    status->setText(text);
    updatePreview();
    emit rulesChanged();
}
