// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollArea>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/journal/local_time.h"
#include "core/privacy/privacy_rules.h"
#include "core/regex_matcher.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The "Privacy" page: the rules that keep window titles out of every file, the switch that
// records programs only, the presets, and a preview of what the rule being edited would do to
// today's windows. Every change is saved at once to the rule file (atomically) and told with
// rulesChanged(), so that the next sample follows it.
class PrivacyPage final : public QScrollArea {
    Q_OBJECT
public:
    explicit PrivacyPage(QWidget* parent = nullptr);
    ~PrivacyPage() override;

    // Reads the rule file (a missing one is no rules). Returns what to tell the user when it is
    // there but refused (no regular file, too large, unreadable): it is then never replaced.
    QString load(const QString& ruleFile);
    // This machine's journal folder: the preview shows today's windows from it.
    void setJournal(const std::filesystem::path& machineFolder);
    // The day "today" is; the system's local date unless set (tests).
    void setToday(std::function<dwellmark::core::CivilDate()> today);

    const dwellmark::core::PrivacyRules& rules() const { return rules_; }
    // Today's windows as the preview shows them, "key → what it becomes".
    QStringList previewLines() const;

    QCheckBox* recordNoTitles = nullptr;
    QListWidget* ruleList = nullptr;
    QLineEdit* pattern = nullptr;
    QCheckBox* regex = nullptr;
    QComboBox* action = nullptr;
    QPushButton* addRule = nullptr;
    QPushButton* removeRule = nullptr;
    QComboBox* preset = nullptr;
    QPushButton* addPreset = nullptr;
    QListWidget* preview = nullptr;
    QLabel* status = nullptr;

    // The preview lists this many windows at most.
    static constexpr int kMostPreviewRows = 1000;

signals:
    // The rules or the switch changed (and were saved where they could be).
    void rulesChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addEditedRule();
    void removeSelectedRule();
    void addChosenPreset();
    void selectRule(int row);
    // Stores the rules, saves them and tells the window.
    void commit(const QString& said);
    void fillRuleList();
    void readTodaysWindows();
    void updatePreview();
    // The rule in the editor; nullopt when its pattern is empty.
    std::optional<dwellmark::core::PrivacyRule> editedRule() const;

    dwellmark::core::PrivacyRules rules_;
    std::string ruleFile_;
    bool ruleFileRefused_ = false;
    std::filesystem::path machineFolder_;
    std::function<dwellmark::core::CivilDate()> today_;
    std::vector<std::u16string> todaysKeys_;
    bool todayRead_ = false;
    dwellmark::core::RegexMatcher matcher_;
};
