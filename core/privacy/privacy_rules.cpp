// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/privacy/privacy_rules.h"

#include <array>

#include "core/text_file.h"

namespace dwellmark::core {

namespace {

struct ActionWord {
    PrivacyAction action;
    std::u16string_view word;
};
constexpr std::array<ActionWord, 3> kActionWords = {{
    {PrivacyAction::HideTitle, u"hide"},
    {PrivacyAction::CountAsPrivate, u"private"},
    {PrivacyAction::DontRecord, u"skip"},
}};
constexpr std::u16string_view kPlain = u" pos: ";
constexpr std::u16string_view kRegex = u" rgx: ";
constexpr std::u16string_view kNoTitles = u"no titles";

}  // namespace

std::u16string FormatPrivacyRule(const PrivacyRule& rule)
{
    std::u16string line;
    for (const ActionWord& w : kActionWords)
        if (w.action == rule.action) line = w.word;
    line += rule.kind == RuleKind::Regex ? kRegex : kPlain;
    line += rule.pattern;
    return line;
}

std::optional<PrivacyRule> ParsePrivacyRule(std::u16string_view line)
{
    for (const ActionWord& w : kActionWords) {
        if (line.substr(0, w.word.size()) != w.word) continue;
        const std::u16string_view rest = line.substr(w.word.size());
        PrivacyRule rule;
        rule.action = w.action;
        if (rest.substr(0, kPlain.size()) == kPlain) {
            rule.kind = RuleKind::Plain;
        } else if (rest.substr(0, kRegex.size()) == kRegex) {
            rule.kind = RuleKind::Regex;
        } else {
            return std::nullopt;
        }
        // The pattern is kept exactly, blanks and all: the user may mean them.
        rule.pattern = rest.substr(kPlain.size());
        // An empty pattern would keep nothing private; a line break could not be written back.
        if (rule.pattern.empty() || rule.pattern.find_first_of(u"\r\n") != std::u16string::npos)
            return std::nullopt;
        return rule;
    }
    return std::nullopt;
}

PrivacyFile ParsePrivacyText(std::u16string_view text)
{
    PrivacyFile file;
    for (const std::u16string_view line : SplitLineViews(text)) {
        if (line.empty() || line.front() == u'#') continue;
        if (line == kNoTitles) {
            file.rules.recordNoTitles = true;
        } else if (std::optional<PrivacyRule> rule = ParsePrivacyRule(line)) {
            file.rules.rules.push_back(std::move(*rule));
        } else {
            ++file.linesNotUnderstood;
        }
    }
    return file;
}

std::string EncodePrivacyRules(const PrivacyRules& rules)
{
    std::vector<std::u16string> lines;
    lines.reserve(rules.rules.size() + 1);
    if (rules.recordNoTitles) lines.emplace_back(kNoTitles);
    for (const PrivacyRule& rule : rules.rules) lines.push_back(FormatPrivacyRule(rule));
    return EncodeLines(lines, TextEncoding::Ansi);
}

PrivacyFile ReadPrivacyFile(const std::string& path)
{
    // The regular-file check and the open come first, so that a FIFO or a device is refused
    // before anything is read from it.
    DataFileReader reader(path);
    if (reader.size() > kMaxPrivacyFileBytes) {
        throw FileError("Cannot read file \"" + path +
                        "\". It is larger than 1 MiB, far more than any list of privacy rules.");
    }
    std::string bytes;
    while (reader.appendTo(bytes, 64 * 1024) > 0) {
        if (bytes.size() > kMaxPrivacyFileBytes) {
            throw FileError("Cannot read file \"" + path + "\". It grew beyond 1 MiB.");
        }
    }
    reader.close();
    return ParsePrivacyText(DecodeText(bytes).text);
}

void WritePrivacyFile(const PrivacyRules& rules, const std::string& path)
{
    WriteFileAtomically(path, EncodePrivacyRules(rules));
}

const std::vector<PrivacyPreset>& PrivacyPresets()
{
    // Each pattern is tested on the whole key, "title | program"; the program is the last
    // field, so "[^|]*$" anchors a mark at the end of the title.
    static const std::vector<PrivacyPreset> presets = {
        {u"Private browser windows",
         {
             // Firefox and its relatives (LibreWolf, Waterfox, Floorp): "Page — Mozilla Firefox
             // Private Browsing", before version 104 "Page - Mozilla Firefox (Private Browsing)".
             {PrivacyAction::CountAsPrivate, RuleKind::Regex, u"Private Browsing\\)? \\| [^|]*$"},
             // Every Tor Browser window is private; its titles end with its name.
             {PrivacyAction::CountAsPrivate, RuleKind::Regex, u"Tor Browser \\| [^|]*$"},
             // Microsoft Edge: "Page - [InPrivate] - Microsoft Edge".
             {PrivacyAction::CountAsPrivate, RuleKind::Regex,
              u"- \\[InPrivate\\] - Microsoft\u200B? ?Edge \\| [^|]*$"},
             // Chromium builds that name the window "(Incognito)" for screen readers.
             {PrivacyAction::CountAsPrivate, RuleKind::Regex, u"\\(Incognito\\) \\| [^|]*$"},
         }},
        {u"Password managers",
         {
             {PrivacyAction::HideTitle, RuleKind::Regex,
              u"(?i)\\| (keepassxc|keepass|keepass2|keepassx|bitwarden|1password|enpass|"
              u"seahorse|kwalletmanager5?|gnome-passwordsafe|secrets|passwordsafe|pwsafe)"
              u"(\\.exe)?$"},
         }},
        {u"My own rule", {{PrivacyAction::HideTitle, RuleKind::Plain, u""}}},
    };
    return presets;
}

}  // namespace dwellmark::core
