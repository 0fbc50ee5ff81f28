// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/days/day_report.h"
#include "core/days/report_formats.h"
#include "core/journal/journal_writer.h"
#include "core/privacy/privacy_filter.h"
#include "core/privacy/privacy_rules.h"
#include "core/text.h"
#include "core/text_file.h"
#include "scratch_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace dwellmark::core;
namespace fs = std::filesystem;

namespace {

PrivacyRule rule(PrivacyAction action, RuleKind kind, std::u16string pattern)
{
    return PrivacyRule{action, kind, std::move(pattern)};
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    ScratchFolder::write(path, bytes);
}

std::string readBytes(const std::string& path)
{
    return ScratchFolder::read(path);
}

}  // namespace

// The written form is the documented one, and every rule reads back as it was.
TEST(PrivacyRuleFile, LinesReadBackExactly)
{
    struct Case {
        PrivacyRule rule;
        std::u16string line;
    };
    const Case cases[] = {
        {rule(PrivacyAction::HideTitle, RuleKind::Plain, u"Inbox"), u"hide pos: Inbox"},
        {rule(PrivacyAction::CountAsPrivate, RuleKind::Regex, u"^Chat with .* \\|"),
         u"private rgx: ^Chat with .* \\|"},
        {rule(PrivacyAction::DontRecord, RuleKind::Plain, u" two  blanks "),
         u"skip pos:  two  blanks "},
        {rule(PrivacyAction::HideTitle, RuleKind::Plain, u"pos: rgx: é\u200B\xD800"),
         u"hide pos: pos: rgx: é\u200B\xD800"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatPrivacyRule(c.rule), c.line);
        const std::optional<PrivacyRule> back = ParsePrivacyRule(c.line);
        ASSERT_TRUE(back) << toUtf8(c.line);
        EXPECT_EQ(*back, c.rule) << toUtf8(c.line);
    }
    for (const std::u16string_view bad :
         {u"", u"hide", u"hide pos:", u"hide pos: ", u"Hide pos: x", u"hide  pos: x",
          u"hide reg: x", u"hidepos: x", u"drop pos: x", u" hide pos: x", u"hide rgx:x"}) {
        EXPECT_FALSE(ParsePrivacyRule(bad)) << toUtf8(std::u16string(bad));
    }
}

// Notes and blank lines are skipped; lines not understood are counted, never guessed at; the
// switch is a line of its own; a save and a read give the same rules.
TEST(PrivacyRuleFile, TextAndFileRoundTrip)
{
    const PrivacyFile parsed = ParsePrivacyText(
        u"# mine\r\n\r\nno titles\nhide pos: Bank\rprivate rgx: ^x\r\nhide pos:\nwhatever\n");
    EXPECT_TRUE(parsed.rules.recordNoTitles);
    EXPECT_EQ(
        parsed.rules.rules,
        (std::vector<PrivacyRule>{rule(PrivacyAction::HideTitle, RuleKind::Plain, u"Bank"),
                                  rule(PrivacyAction::CountAsPrivate, RuleKind::Regex, u"^x")}));
    EXPECT_EQ(parsed.linesNotUnderstood, 2u);

    ScratchFolder folder;
    const std::string path = folder.file("privacy.txt");
    WritePrivacyFile(parsed.rules, path);
    EXPECT_EQ(readBytes(path), "no titles\r\nhide pos: Bank\r\nprivate rgx: ^x\r\n");
    const PrivacyFile back = ReadPrivacyFile(path);
    EXPECT_EQ(back.rules, parsed.rules);
    EXPECT_EQ(back.linesNotUnderstood, 0u);
    // Nothing set is an empty file; only the file itself, no temporary one, is left.
    WritePrivacyFile(PrivacyRules{}, path);
    EXPECT_EQ(readBytes(path), "");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"privacy.txt"}));
    // A UTF-8 file with its mark, as another editor saves it.
    writeBytes(path, "\xEF\xBB\xBFskip pos: \xC3\xA9t\xC3\xA9\n");
    EXPECT_EQ(ReadPrivacyFile(path).rules.rules,
              (std::vector<PrivacyRule>{rule(PrivacyAction::DontRecord, RuleKind::Plain, u"été")}));
}

// What is no rule file is refused with a message naming it, before anything is read.
TEST(PrivacyRuleFile, RefusesWhatIsNoSmallRegularFile)
{
    ScratchFolder folder;
    const std::string big = folder.file("big.txt");
    writeBytes(big, std::string(kMaxPrivacyFileBytes + 1, 'x'));
    const std::string exact = folder.file("exact.txt");
    writeBytes(exact, "hide pos: a\n" + std::string(kMaxPrivacyFileBytes - 12, '#'));
    const std::string dir = folder.file("dir.txt");
    fs::create_directory(ScratchFolder::native(dir));
    std::vector<std::string> refused = {big, dir, folder.file("missing.txt")};
#ifndef _WIN32
    const std::string fifo = folder.file("fifo.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    refused.push_back(fifo);
#endif
    for (const std::string& path : refused) {
        try {
            ReadPrivacyFile(path);
            ADD_FAILURE() << path << " was read";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(ReadPrivacyFile(exact).rules.rules.size(), 1u);
}

// The strictest matching rule decides, whatever the order; the program stays known where the
// title is hidden; "Record no window titles" leaves only the program of a kept window.
TEST(PrivacyDecision, StrictestMatchWinsAndKeysAreRewritten)
{
    RegexMatcher matcher;
    PrivacyRules rules;
    rules.rules = {rule(PrivacyAction::HideTitle, RuleKind::Plain, u"Bank"),
                   rule(PrivacyAction::DontRecord, RuleKind::Regex, u"^Secret"),
                   rule(PrivacyAction::CountAsPrivate, RuleKind::Plain, u"Bank login"),
                   rule(PrivacyAction::HideTitle, RuleKind::Regex, u"(unclosed")};
    struct Case {
        std::u16string key;
        WindowFate fate;
        std::u16string recorded;
        int rule;
    };
    const Case cases[] = {
        {u"My Bank - Firefox | firefox", WindowFate::Hide, u"(private) | firefox", 0},
        {u"Bank login | firefox", WindowFate::Private, u"", 2},
        {u"Secret Bank login | firefox", WindowFate::Drop, u"", 1},
        {u"A secret | firefox", WindowFate::Keep, u"A secret | firefox", -1},
        {u"a | b | Bank", WindowFate::Hide, u"(private) | Bank", 0},
        {u"(unclosed | x", WindowFate::Keep, u"(unclosed | x", -1},
        {u"no program", WindowFate::Keep, u"no program", -1},
    };
    for (const Case& c : cases) {
        const PrivacyDecision d = DecidePrivacy(rules, c.key, matcher);
        EXPECT_EQ(d.fate, c.fate) << toUtf8(c.key);
        EXPECT_EQ(d.key, c.recorded) << toUtf8(c.key);
        EXPECT_EQ(d.rule, c.rule) << toUtf8(c.key);
    }
    // Reversed, the same fates.
    PrivacyRules reversed = rules;
    std::reverse(reversed.rules.begin(), reversed.rules.end());
    for (const Case& c : cases)
        EXPECT_EQ(DecidePrivacy(reversed, c.key, matcher).fate, c.fate) << toUtf8(c.key);

    rules.recordNoTitles = true;
    EXPECT_EQ(DecidePrivacy(rules, u"Report.odt - LibreOffice | soffice.bin", matcher).key,
              u"(untitled) | soffice.bin");
    EXPECT_EQ(DecidePrivacy(rules, u"My Bank | firefox", matcher).key, u"(private) | firefox");
}

// A regular expression that gives up on a title keeps the title out rather than let it through.
TEST(PrivacyDecision, RegexThatGivesUpCountsAsMatch)
{
    RegexMatcher matcher;
    const PrivacyRule slow = rule(PrivacyAction::DontRecord, RuleKind::Regex, u"(a|a)+$");
    ASSERT_EQ(matcher.test(slow.pattern, std::u16string(200, u'a') + u"!").outcome,
              RegexOutcome::Failed);
    EXPECT_TRUE(PrivacyRuleMatches(slow, std::u16string(200, u'a') + u"!", matcher));
    EXPECT_FALSE(PrivacyRuleMatches(slow, u"c | x!", matcher));
}

// The tick's filter: nothing set keeps every sample as it is; a change of rules is applied at
// the next sample even while the same window stays in front.
TEST(PrivacyDecision, FilterFollowsRuleChanges)
{
    PrivacyFilter filter;
    EXPECT_FALSE(filter.active());
    EXPECT_EQ(filter.screen(u"Diary", u"/usr/bin/gedit").fate, WindowFate::Keep);
    EXPECT_FALSE(filter.screen(u"Diary", u"/usr/bin/gedit").title);

    PrivacyRules rules;
    rules.rules = {rule(PrivacyAction::HideTitle, RuleKind::Plain, u"Diary | gedit")};
    filter.setRules(rules);
    EXPECT_TRUE(filter.active());
    ScreenedSample s = filter.screen(u"Diary", u"/usr/bin/gedit");
    EXPECT_EQ(s.fate, WindowFate::Hide);
    EXPECT_EQ(s.title, std::u16string(kHiddenTitle));
    EXPECT_EQ(filter.screen(u"Notes", u"/usr/bin/gedit").fate, WindowFate::Keep);
    // A program recorded on Windows is named after the last backslash.
    EXPECT_EQ(filter.screen(u"Diary", u"C:\\Windows\\gedit").fate, WindowFate::Hide);

    rules.rules[0].action = PrivacyAction::CountAsPrivate;
    filter.setRules(rules);
    EXPECT_EQ(filter.screen(u"Diary", u"C:\\Windows\\gedit").fate, WindowFate::Private);
    EXPECT_FALSE(filter.screen(u"Diary", u"C:\\Windows\\gedit").title);

    filter.setRules(PrivacyRules{{}, true});
    s = filter.screen(u"Diary", u"/usr/bin/gedit");
    EXPECT_EQ(s.fate, WindowFate::Keep);
    EXPECT_EQ(s.title, std::u16string(kUntitledTitle));
}

// The presets against real titles of the windows they are for, and of windows they must leave
// alone (ordinary windows of the same programs, pages that merely talk about privacy).
TEST(PrivacyPresets, MatchRealTitles)
{
    const std::vector<PrivacyPreset>& presets = PrivacyPresets();
    const auto preset = [&](std::u16string_view name) {
        for (const PrivacyPreset& p : presets) {
            if (p.name == name) {
                PrivacyRules rules;
                rules.rules = p.rules;
                return rules;
            }
        }
        ADD_FAILURE() << "no preset " << toUtf8(std::u16string(name));
        return PrivacyRules{};
    };
    const PrivacyRules browsers = preset(u"Private browser windows");
    const PrivacyRules passwords = preset(u"Password managers");
    struct Case {
        const PrivacyRules* rules;
        std::u16string key;
        WindowFate fate;
    };
    const Case cases[] = {
        {&browsers, u"Mozilla Firefox Private Browsing | firefox", WindowFate::Private},
        {&browsers, u"Search results — Mozilla Firefox Private Browsing | firefox-esr",
         WindowFate::Private},
        {&browsers, u"Search results - Mozilla Firefox (Private Browsing) | firefox.exe",
         WindowFate::Private},
        {&browsers, u"Inbox — LibreWolf Private Browsing | librewolf", WindowFate::Private},
        {&browsers, u"Explore. Privately. — Tor Browser | firefox.real", WindowFate::Private},
        {&browsers, u"New InPrivate tab - [InPrivate] - Microsoft\u200B Edge | msedge.exe",
         WindowFate::Private},
        {&browsers, u"New Incognito tab - Chromium (Incognito) | chromium", WindowFate::Private},
        {&browsers, u"Search results — Mozilla Firefox | firefox", WindowFate::Keep},
        {&browsers, u"Private Browsing - SUMO — Mozilla Firefox | firefox", WindowFate::Keep},
        {&browsers, u"Tor Browser manual - Wikipedia — Mozilla Firefox | firefox",
         WindowFate::Keep},
        {&browsers, u"New tab - Microsoft\u200B Edge | msedge.exe", WindowFate::Keep},
        {&browsers, u"New Tab - Google Chrome | chrome", WindowFate::Keep},
        {&browsers, u"notes on (Incognito) mode.txt - gedit | gedit", WindowFate::Keep},
        {&passwords, u"Passwords.kdbx - KeePassXC | keepassxc", WindowFate::Hide},
        {&passwords, u"Database.kdbx [Locked] - KeePass | KeePass.exe", WindowFate::Hide},
        {&passwords, u"Bitwarden | Bitwarden.exe", WindowFate::Hide},
        {&passwords, u"Lock Screen — 1Password | 1password", WindowFate::Hide},
        {&passwords, u"Passwords and Keys | seahorse", WindowFate::Hide},
        {&passwords, u"KeePassXC review - Mozilla Firefox | firefox", WindowFate::Keep},
        {&passwords, u"keepassxc.ini - gedit | gedit", WindowFate::Keep},
    };
    RegexMatcher matcher;
    for (const Case& c : cases) {
        EXPECT_EQ(DecidePrivacy(*c.rules, c.key, matcher).fate, c.fate) << toUtf8(c.key);
    }
    // Every preset's regular expressions compile; the blank one is left for the user to fill.
    for (const PrivacyPreset& p : presets) {
        for (const PrivacyRule& r : p.rules) {
            if (r.kind != RuleKind::Regex) continue;
            EXPECT_NE(matcher.test(r.pattern, u"x").outcome, RegexOutcome::InvalidPattern)
                << toUtf8(r.pattern);
        }
    }
    EXPECT_EQ(presets.back().rules.size(), 1u);
    EXPECT_TRUE(presets.back().rules.front().pattern.empty());
}

// Private spans are lines of their own that reports total apart from the windows, and only
// where there are any, so that reports without privacy rules stay as they were.
TEST(PrivacyJournal, PrivateSpansTotalApart)
{
    JournalLine line;
    line.secondOfDay = 9 * 3600;
    line.utcOffsetSeconds = 3600;
    line.samples = 20;
    line.kind = JournalKind::Private;
    std::string text;
    AppendJournalLine(text, line);
    EXPECT_EQ(text, "09:00:00+01:00\t20\tprivate\n");
    EXPECT_EQ(ParseJournalLine(std::string_view(text).substr(0, text.size() - 1)), line);

    ScratchFolder folder;
    const fs::path machine = ScratchFolder::native(folder.file("journal")) / "alpha";
    fs::create_directories(machine);
    {
        std::ofstream out(JournalDayFile(machine, {2026, 12, 14}), std::ios::binary);
        out << "08:59:00+01:00\t10\t.\tEditor | code\tcode /usr/bin/code\n" << text;
    }
    DayReportRequest request;
    request.journalFolder = ScratchFolder::native(folder.file("journal"));
    request.period = {{2026, 12, 14}, {2026, 12, 14}};
    request.periodText = "test";
    const DayReport report = BuildDayReport(request);
    ASSERT_EQ(report.days.size(), 1u);
    EXPECT_EQ(report.days[0].samples, 10);
    EXPECT_EQ(report.days[0].privateSamples, 20);
    EXPECT_NE(ReportText(report).find(", private 00:01:00\n"), std::string::npos);
    EXPECT_NE(ReportJson(report).find("\"paused_seconds\":0,\"private_seconds\":60"),
              std::string::npos);
    EXPECT_NE(ReportHtml(report).find("<span>Private <b>"), std::string::npos);

    request.period = {{2026, 12, 15}, {2026, 12, 15}};
    const DayReport none = BuildDayReport(request);
    EXPECT_EQ(ReportJson(none).find("private"), std::string::npos);
    EXPECT_EQ(ReportText(none).find("private"), std::string::npos);
}
