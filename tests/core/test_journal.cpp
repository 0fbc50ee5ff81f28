// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/journal/journal.h"
#include "core/journal/journal_reader.h"
#include "core/text_file.h"
#include "journal_support.h"
#include "scratch_folder.h"

using namespace dwellmark::core;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

JournalLine windowLine(int secondOfDay, std::int32_t samples, std::u16string window,
                       RuleSign sign = RuleSign::None)
{
    JournalLine line;
    line.secondOfDay = secondOfDay;
    line.utcOffsetSeconds = 3600;
    line.samples = samples;
    line.sign = sign;
    line.windowKey = std::move(window);
    line.applicationKey = u"app /usr/bin/app";
    return line;
}

constexpr CivilDate kDay{2026, 12, 15};

}  // namespace

// Titles that would break a line or a field, or that UTF-8 cannot carry as they are, come back
// from the file exactly, each on a line of its own.
TEST(Journal, HostileTitlesRoundTrip)
{
    const std::u16string titles[] = {
        u"tab\there",
        u"line\nfeed and\r\ncr lf",
        u"back\\slash \\t not a tab \\n",
        u"trailing backslash\\",
        std::u16string(u"nul\0inside", 10),
        u"\x01\x1f\x7f controls",
        u"lone high \xD800 and low \xDC00",
        u"\xDBFF",
        u"pair \xD83D\xDE00 ok",
        u"\xFEFF starts with a mark",
        u"line\x2028separator \x0085 next line",
        u"",
        u" | ",
        u"Grüße – 日本語",
        u"away",
        u"\t",
    };
    ScratchFolder scratch;
    const FixedZone zone(3600);
    Journal journal(fs::path(scratch.file("journal")) / "box", zone);
    std::int64_t t = Utc(kDay, 8, 0, 0);
    for (const std::u16string& title : titles) {
        journal.addSample(t, title + u" | app", u"app\tname", u"/opt/\\odd\npath",
                          RuleSign::Negative);
        t += 3;
    }
    journal.write();

    const fs::path file = JournalDayFile(fs::path(scratch.file("journal")) / "box", kDay);
    const std::string bytes = readAll(file);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), std::size(titles));
    const JournalDay day = ReadJournalDay(file);
    EXPECT_EQ(day.skipped, 0u);
    EXPECT_FALSE(day.tornLast);
    ASSERT_EQ(day.lines.size(), std::size(titles));
    for (std::size_t i = 0; i < std::size(titles); ++i) {
        EXPECT_EQ(day.lines[i].windowKey, titles[i] + u" | app") << i;
        EXPECT_EQ(day.lines[i].applicationKey, u"app\tname /opt/\\odd\npath");
        EXPECT_EQ(day.lines[i].sign, RuleSign::Negative);
        EXPECT_EQ(day.lines[i].samples, 1);
        EXPECT_EQ(day.lines[i].secondOfDay, 9 * 3600 + static_cast<int>(i) * 3);
    }
}

// The written form is the documented one: a person can read and grep it.
TEST(Journal, LineFormat)
{
    struct Case {
        JournalLine line;
        std::string text;
    };
    JournalLine away;
    away.secondOfDay = 13 * 3600 + 5;
    away.utcOffsetSeconds = -(4 * 3600 + 30 * 60);
    away.samples = 100;
    away.kind = JournalKind::Away;
    JournalLine paused = away;
    paused.kind = JournalKind::Paused;
    paused.utcOffsetSeconds = 0;
    const Case cases[] = {
        {windowLine(9 * 3600 + 3, 20, u"Inbox | mail", RuleSign::Positive),
         "09:00:03+01:00\t20\t+\tInbox | mail\tapp /usr/bin/app\n"},
        {windowLine(0, 1, u"a\tb\\c\nd\re\x01\xD800", RuleSign::Both),
         "00:00:00+01:00\t1\t+-\ta\\tb\\\\c\\nd\\re\\x01\\uD800\tapp /usr/bin/app\n"},
        {windowLine(86399, 7, u"é", RuleSign::Negative),
         "23:59:59+01:00\t7\t-\t\xC3\xA9\tapp /usr/bin/app\n"},
        {windowLine(60, 2, u""), "00:01:00+01:00\t2\t.\t\tapp /usr/bin/app\n"},
        {away, "13:00:05-04:30\t100\taway\n"},
        {paused, "13:00:05+00:00\t100\tpaused\n"},
    };
    for (const Case& c : cases) {
        std::string text;
        AppendJournalLine(text, c.line);
        EXPECT_EQ(text, c.text);
        const std::optional<JournalLine> back =
            ParseJournalLine(std::string_view(text).substr(0, text.size() - 1));
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(*back, c.line) << c.text;
    }
}

// Lines of another shape are skipped, whatever is wrong with them.
TEST(Journal, LinesOfAnotherShapeAreRejected)
{
    const std::string_view lines[] = {
        "",
        "09:00:03+01:00",
        "09:00:03+01:00\t20",
        "09:00:03+01:00\t20\t+\tonly window",
        "09:00:03+01:00\t20\t+\tw\ta\textra",
        "9:00:03+01:00\t20\t+\tw\ta",
        "24:00:00+01:00\t20\t+\tw\ta",
        "09:60:00+01:00\t20\t+\tw\ta",
        "09:00:03 01:00\t20\t+\tw\ta",
        "09:00:03+01:00\t0\t+\tw\ta",
        "09:00:03+01:00\t020\t+\tw\ta",
        "09:00:03+01:00\t-3\t+\tw\ta",
        "09:00:03+01:00\t99999999999\t+\tw\ta",
        "09:00:03+01:00\t20\t*\tw\ta",
        "09:00:03+01:00\t20\tsleeping",
        "09:00:03+01:00\t20\taway\tw\ta",
        "09:00:03+01:00\t20\t+\tbad \\q escape\ta",
        "09:00:03+01:00\t20\t+\tends in \\\ta",
        "09:00:03+01:00\t20\t+\tshort \\x4\ta",
        "09:00:03+01:00\t20\t+\tnot ascii \\xC3\ta",
        "09:00:03+01:00\t20\t+\tshort \\uD80\ta",
        "09:00:03+01:00\t20\t+\traw \x01 control\ta",
    };
    for (const std::string_view line : lines) EXPECT_FALSE(ParseJournalLine(line)) << line;
    // A CR before the LF (a file edited elsewhere) is no part of the line.
    EXPECT_TRUE(ParseJournalLine("09:00:03+01:00\t20\t+\tw\ta\r"));
}

// A kill in the middle of a write leaves a torn last line: readers skip it and read the rest,
// and the next append cuts it off before adding whole lines.
TEST(Journal, TornLastLineIsSkippedThenCut)
{
    ScratchFolder scratch;
    const fs::path folder = fs::path(scratch.file("journal")) / "box";
    fs::create_directories(folder);
    const fs::path file = JournalDayFile(folder, kDay);
    std::string whole;
    AppendJournalLine(whole, windowLine(9 * 3600, 10, u"First | app"));
    whole += "this line is of another shape\n";
    AppendJournalLine(whole, windowLine(9 * 3600 + 30, 5, u"Second | app"));
    std::string torn;
    AppendJournalLine(torn, windowLine(9 * 3600 + 45, 7, u"Torn in the middle | app"));
    writeAll(file, whole + torn.substr(0, torn.size() / 2));

    JournalDay day = ReadJournalDay(file);
    EXPECT_TRUE(day.tornLast);
    EXPECT_EQ(day.skipped, 1u);
    ASSERT_EQ(day.lines.size(), 2u);
    EXPECT_EQ(day.lines[0].windowKey, u"First | app");
    EXPECT_EQ(day.lines[1].windowKey, u"Second | app");

    const FixedZone zone(3600);
    Journal journal(folder, zone);
    journal.addSample(Utc(kDay, 9, 0, 0), u"Third | app", u"app", u"/usr/bin/app", RuleSign::None);
    journal.write();
    const std::string after = readAll(file);
    EXPECT_EQ(after.substr(0, whole.size()), whole);
    day = ReadJournalDay(file);
    EXPECT_FALSE(day.tornLast);
    ASSERT_EQ(day.lines.size(), 3u);
    EXPECT_EQ(day.lines[2].windowKey, u"Third | app");
    EXPECT_EQ(day.lines[2].secondOfDay, 10 * 3600);
}

// The tick's samples become runs: one line per stay, a new one at a switch of window, of
// application or of sign, after a gap (sleep), and after each write.
TEST(Journal, SamplesBecomeRuns)
{
    ScratchFolder scratch;
    const FixedZone zone(0);
    Journal journal(fs::path(scratch.file("journal")) / "box", zone);
    std::int64_t t = Utc(kDay, 10, 0, 0);
    const auto sample = [&](const char16_t* window, const char16_t* path, RuleSign sign,
                            int step = 3) {
        journal.addSample(t, window, u"app", path, sign);
        t += step;
    };
    for (int i = 0; i < 5; ++i) sample(u"A", u"/a", RuleSign::None);
    for (int i = 0; i < 2; ++i) sample(u"B", u"/a", RuleSign::None);
    sample(u"B", u"/other/a", RuleSign::None);
    sample(u"B", u"/other/a", RuleSign::Positive, 60);  // the computer sleeps after it
    sample(u"B", u"/other/a", RuleSign::Positive);
    ASSERT_EQ(journal.waitingRuns().size(), 5u);
    EXPECT_EQ(journal.waitingRuns()[0].samples, 5);
    EXPECT_EQ(journal.waitingRuns()[1].samples, 2);
    EXPECT_EQ(journal.waitingRuns()[2].applicationKey, u"app /other/a");
    EXPECT_EQ(journal.waitingRuns()[3].sign, RuleSign::Positive);
    EXPECT_EQ(journal.waitingRuns()[4].start, journal.waitingRuns()[3].start + 60);
    journal.write();
    EXPECT_TRUE(journal.waitingRuns().empty());
    sample(u"B", u"/other/a", RuleSign::Positive);
    ASSERT_EQ(journal.waitingRuns().size(), 1u);
    journal.addSpanSample(t, JournalKind::Away);
    journal.addSpanSample(t + 3, JournalKind::Away);
    ASSERT_EQ(journal.waitingRuns().size(), 2u);
    EXPECT_EQ(journal.waitingRuns()[1].samples, 2);
    EXPECT_EQ(journal.waitingRuns()[1].kind, JournalKind::Away);
}

// A run across midnight is split there, each part in its own day's file; the sample that
// first falls on the new day says the day is over, so that its file is finished at once.
TEST(Journal, RunAcrossMidnightIsSplit)
{
    ScratchFolder scratch;
    const FixedZone zone(3600);
    const fs::path folder = fs::path(scratch.file("journal")) / "box";
    Journal journal(folder, zone);
    const std::int64_t start = Utc(kDay, 22, 59, 0);  // 23:59:00 local
    bool dayEnded = false;
    for (int i = 0; i < 40; ++i) {
        const bool ended = journal.addSample(start + 3 * i, u"Late | app", u"app", u"/usr/bin/app",
                                             RuleSign::Positive);
        EXPECT_EQ(ended, i == 20) << i;
        dayEnded = dayEnded || ended;
    }
    EXPECT_TRUE(dayEnded);
    journal.write();
    const JournalDay before = ReadJournalDay(JournalDayFile(folder, kDay));
    const JournalDay after = ReadJournalDay(JournalDayFile(folder, {2026, 12, 16}));
    ASSERT_EQ(before.lines.size(), 1u);
    ASSERT_EQ(after.lines.size(), 1u);
    EXPECT_EQ(before.lines[0].secondOfDay, 23 * 3600 + 59 * 60);
    EXPECT_EQ(before.lines[0].samples, 20);
    EXPECT_EQ(after.lines[0].secondOfDay, 0);
    EXPECT_EQ(after.lines[0].samples, 20);
    EXPECT_EQ(after.lines[0].sign, RuleSign::Positive);
}

// Days of 23 and 25 hours: midnight is found where the local clock shows it, and a run through
// the change of offset stays one line that keeps the offset it started with.
TEST(Journal, DaylightSavingChangeDays)
{
#ifdef _WIN32
    GTEST_SKIP() << "the C runtime of Windows reads no POSIX time-zone rule for a test to set";
#else
    const BerlinTime berlin;
    const LocalTimeZone& zone = berlin.zone();
    // 2026-03-29 has 23 hours, 2026-10-25 has 25.
    EXPECT_EQ(NextLocalMidnight(Utc({2026, 3, 28}, 23, 0, 0), zone), Utc({2026, 3, 29}, 22, 0, 0));
    EXPECT_EQ(NextLocalMidnight(Utc({2026, 10, 24}, 22, 0, 0), zone),
              Utc({2026, 10, 25}, 23, 0, 0));
    EXPECT_EQ(zone.toLocal(Utc({2026, 7, 1}, 12, 0, 0)).utcOffsetSeconds, 7200);

    ScratchFolder scratch;
    const fs::path folder = fs::path(scratch.file("journal")) / "box";
    // From 23:00 on the 24th (+02:00) for 27 hours: 1 hour, the whole 25-hour day, 1 hour.
    std::vector<JournalRun> runs(1);
    runs[0].start = Utc({2026, 10, 24}, 21, 0, 0);
    runs[0].samples = 27 * 1200;
    runs[0].windowKey = u"Long | app";
    runs[0].applicationKey = u"app /app";
    // Through the gap of the spring: 01:59:00 +01:00 for 5 minutes, one line.
    runs.push_back(runs[0]);
    runs[1].start = Utc({2026, 3, 29}, 0, 59, 0);
    runs[1].samples = 100;
    AppendJournalRuns(folder, runs, zone);
    EXPECT_TRUE(runs.empty());

    const auto lines = [&](CivilDate date) {
        return ReadJournalDay(JournalDayFile(folder, date)).lines;
    };
    const auto oct24 = lines({2026, 10, 24}), oct25 = lines({2026, 10, 25}),
               oct26 = lines({2026, 10, 26});
    ASSERT_EQ(oct24.size(), 1u);
    ASSERT_EQ(oct25.size(), 1u);
    ASSERT_EQ(oct26.size(), 1u);
    EXPECT_EQ(oct24[0].samples, 1200);
    EXPECT_EQ(oct24[0].secondOfDay, 23 * 3600);
    EXPECT_EQ(oct24[0].utcOffsetSeconds, 7200);
    EXPECT_EQ(oct25[0].samples, 25 * 1200);
    EXPECT_EQ(oct25[0].secondOfDay, 0);
    EXPECT_EQ(oct25[0].utcOffsetSeconds, 7200);
    EXPECT_EQ(oct26[0].samples, 1200);
    EXPECT_EQ(oct26[0].utcOffsetSeconds, 3600);
    const auto mar29 = lines({2026, 3, 29});
    ASSERT_EQ(mar29.size(), 1u);
    EXPECT_EQ(mar29[0].samples, 100);
    EXPECT_EQ(mar29[0].secondOfDay, 1 * 3600 + 59 * 60);
    EXPECT_EQ(mar29[0].utcOffsetSeconds, 3600);
#endif
}

// A write that fails keeps what it could not write for the next try, and nothing is written
// twice.
TEST(Journal, FailedWriteKeepsTheRuns)
{
    ScratchFolder scratch;
    const FixedZone zone(0);
    const fs::path folder = fs::path(scratch.file("journal")) / "box";
    fs::create_directories(folder);
    // The second day's file is a folder, which no write can replace, on every system.
    ASSERT_TRUE(fs::create_directory(JournalDayFile(folder, {2026, 12, 16})));
    Journal journal(folder, zone);
    for (int i = 0; i < 40; ++i)
        journal.addSample(Utc(kDay, 23, 59, 0) + 3 * i, u"W", u"app", u"/app", RuleSign::None);
    EXPECT_THROW(journal.write(), FileError);
    ASSERT_EQ(journal.waitingRuns().size(), 1u);
    EXPECT_EQ(journal.waitingRuns()[0].samples, 20);
    EXPECT_EQ(journal.waitingRuns()[0].start, Utc({2026, 12, 16}, 0, 0, 0));
    EXPECT_EQ(ReadJournalDay(JournalDayFile(folder, kDay)).lines.at(0).samples, 20);

    fs::remove(JournalDayFile(folder, {2026, 12, 16}));
    journal.write();
    EXPECT_EQ(ReadJournalDay(JournalDayFile(folder, kDay)).lines.size(), 1u);
    EXPECT_EQ(ReadJournalDay(JournalDayFile(folder, {2026, 12, 16})).lines.at(0).samples, 20);
}

// Each machine writes only its own folder; a purge removes this machine's and no other.
TEST(Journal, PurgeRemovesOnlyThisMachine)
{
    ScratchFolder scratch;
    const FixedZone zone(0);
    const fs::path root = scratch.file("journal");
    Journal alpha(root / "alpha", zone), beta(root / "beta", zone);
    alpha.addSample(Utc(kDay, 9, 0, 0), u"A", u"a", u"/a", RuleSign::None);
    beta.addSample(Utc(kDay, 9, 0, 0), u"B", u"b", u"/b", RuleSign::None);
    alpha.write();
    beta.write();
    EXPECT_EQ(JournalMachines(root), (std::vector<std::string>{"alpha", "beta"}));
    alpha.addSample(Utc(kDay, 9, 1, 0), u"A", u"a", u"/a", RuleSign::None);
    alpha.purge();
    EXPECT_TRUE(alpha.waitingRuns().empty());
    EXPECT_FALSE(fs::exists(root / "alpha"));
    EXPECT_TRUE(fs::exists(JournalDayFile(root / "beta", kDay)));
    // Nothing waits, so a write after the purge leaves no folder behind.
    alpha.write();
    EXPECT_FALSE(fs::exists(root / "alpha"));
}

TEST(Journal, MachineNames)
{
    const std::vector<std::string> good = {"laptop", "desk-1.example.org", "Büro", "a b",
                                           std::string(64, 'x')};
    for (const std::string& name : good) EXPECT_FALSE(MachineNameProblem(name)) << name;
    const std::vector<std::string> bad = {"",
                                          ".",
                                          "..",
                                          "a/b",
                                          "a\\b",
                                          "tab\there",
                                          "nl\n",
                                          "x:y",
                                          "what?",
                                          "star*",
                                          "pipe|",
                                          "trailing.",
                                          "trailing ",
                                          "CON",
                                          "con.txt",
                                          "LPT9",
                                          std::string(65, 'x')};
    for (const std::string& name : bad) EXPECT_TRUE(MachineNameProblem(name)) << name;
}

// Only day files of the period count; a sync tool's leftovers and other names do not.
TEST(Journal, DayFilesOfAPeriod)
{
    ScratchFolder scratch;
    const fs::path folder = scratch.file("m");
    fs::create_directories(folder);
    for (const char* name : {"2026-12-14.tsv", "2026-12-15.tsv", "2026-12-16.tsv", "2026-12-17.tsv",
                             ".syncthing.2026-12-15.tsv.tmp", "2026-12-15.tsv.sync-conflict",
                             "2026-02-30.tsv", "notes.txt"}) {
        writeAll(folder / name, "");
    }
    const auto days = JournalDayFiles(folder, {2026, 12, 15}, {2026, 12, 16});
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].first, (CivilDate{2026, 12, 15}));
    EXPECT_EQ(days[1].first, (CivilDate{2026, 12, 16}));
}
