// SPDX-License-Identifier: GPL-3.0-or-later
// The journal folder as a hostile sync peer may leave it: links, impossible counts, days
// made to hold too much, unreadable files, names that are no UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/days/day_report.h"
#include "core/days/day_totals_cache.h"
#include "core/days/report_formats.h"
#include "core/journal/journal.h"
#include "core/journal/journal_owner.h"
#include "core/journal/journal_reader.h"
#include "core/text.h"
#include "journal_support.h"
#include "scratch_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace dwellmark::core;
namespace fs = std::filesystem;

namespace {

void writeAll(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

constexpr CivilDate kDay{2026, 12, 15};

DayReport reportOf(const fs::path& journal, CivilDate from = kDay, CivilDate to = kDay)
{
    DayReportRequest request;
    request.journalFolder = journal;
    request.period = {from, to};
    return BuildDayReport(request);
}

#ifndef _WIN32
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

JournalRun windowRun(std::int64_t start, std::int32_t samples, std::u16string window)
{
    JournalRun run;
    run.start = start;
    run.last = start + std::int64_t{samples - 1} * 3;
    run.samples = samples;
    run.windowKey = std::move(window);
    run.applicationKey = u"app /usr/bin/app";
    return run;
}

bool isUtf8(const std::string& text)
{
    return toUtf8(fromUtf8(text)) == text;
}
#endif

}  // namespace

// Forty thousand one-sample lines at one moment, each with its own window: only a day's worth is
// counted, and only their keys are kept.
TEST(HostileJournal, LinesAfterAFullDayAddNoKeys)
{
    ScratchFolder scratch;
    const fs::path journal = scratch.file("journal");
    std::string bytes;
    for (int i = 0; i < 40000; ++i)
        bytes += "09:00:00+01:00\t1\t.\tPage " + std::to_string(i) + " | app\tapp /usr/bin/app\n";
    writeAll(JournalDayFile(journal / "box", kDay), bytes);
    const DayReport report = reportOf(journal);
    EXPECT_EQ(report.days.at(0).samples, 28800);
    EXPECT_EQ(report.skippedLines, 40000 - 28800);
    EXPECT_EQ(report.windows.size(), 28800u);
}

// Keys too long for any day: a file that would have the reader hold more than a bounded
// amount of them has the rest of its new keys skipped.
TEST(HostileJournal, KeysOfADayAreBounded)
{
    ScratchFolder scratch;
    const fs::path journal = scratch.file("journal");
    std::string bytes;
    for (int i = 0; i < 40; ++i) {
        bytes += "09:00:00+01:00\t1\t.\t" + std::to_string(i) + std::string(1 << 20, 'x') +
                 "\tapp /usr/bin/app\n";
    }
    bytes += "10:00:00+01:00\t5\t.\tshort | app\tapp /usr/bin/app\n";
    writeAll(JournalDayFile(journal / "box", kDay), bytes);
    const DayReport report = reportOf(journal);
    std::size_t keyBytes = 0;
    for (const std::string& window : report.windows) keyBytes += window.size();
    EXPECT_LE(keyBytes, std::size_t{8} << 20);
    EXPECT_GT(report.skippedLines, 0);
    EXPECT_EQ(report.skippedLines + static_cast<std::int64_t>(report.windows.size()), 41);
    // A short key still fits after the long ones.
    EXPECT_NE(std::find(report.windows.begin(), report.windows.end(), "short | app"),
              report.windows.end());
}

#ifndef _WIN32
// The hostile journals of tests/data/hostile_journals (also seeds of the reader's fuzz
// target; the fixtures' path is the build machine's, which Wine's programs may not reach):
// each day counts no more than its length allows, and every line a real clock could
// have written counts whole.
TEST(HostileJournal, ADayHoldsNoMoreThanItsLength)
{
    struct Case {
        const char* file;
        std::int64_t samples;
        std::int64_t away;
        std::int64_t paused;
        std::int64_t skipped;
    };
    const Case cases[] = {
        // One line of 2,147,483,647 samples would be 74,565 days.
        {"huge-count.tsv", 20, 0, 0, 1},
        // A line whose last sample starts after 25:00 by its start; a negative count.
        {"past-day-end.tsv", 20, 0, 0, 2},
        // Lines all at midnight: the day is full at 28,800 samples (24 hours), away included.
        {"day-full.tsv", 28800, 0, 0, 3},
        // 25 hours on the day summer time ends, 23 on the day it begins.
        {"summer-time-ends.tsv", 29999, 0, 1, 1},
        {"summer-time-begins.tsv", 27600, 0, 0, 1},
        // The clock set back five minutes: both lines are real.
        {"clock-set-back.tsv", 300, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScratchFolder scratch;
        const fs::path journal = scratch.file("journal");
        const std::string bytes =
            readAll(fs::path(DWELLMARK_TEST_DATA) / "hostile_journals" / c.file);
        ASSERT_FALSE(bytes.empty());
        writeAll(JournalDayFile(journal / "box", kDay), bytes);
        const DayReport report = reportOf(journal);
        EXPECT_EQ(report.days.at(0).samples, c.samples);
        EXPECT_EQ(report.days.at(0).awaySamples, c.away);
        EXPECT_EQ(report.days.at(0).pausedSamples, c.paused);
        EXPECT_EQ(report.skippedLines, c.skipped);
        // The Days page adds up the same.
        DayTotalsCache cache(journal);
        const DaysSummary summary = cache.summarize({kDay, kDay}, "", 5);
        EXPECT_EQ(summary.days.at(0).samples, c.samples);
    }
}

// What a real clock writes across the days summer time begins and ends, one sample every
// 3 seconds all day long, counts whole: 27,600 and 30,000 samples.
TEST(HostileJournal, EveryRealSampleOfASummerTimeDayCounts)
{
    const BerlinTime berlin;
    struct Case {
        CivilDate day;
        std::int64_t firstUtc;  // local midnight
        std::int64_t samples;
    };
    const Case cases[] = {
        {{2026, 3, 29}, Utc({2026, 3, 28}, 23, 0, 0), 27600},
        {{2026, 10, 25}, Utc({2026, 10, 24}, 22, 0, 0), 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(DateText(c.day));
        ScratchFolder scratch;
        const fs::path journal = scratch.file("journal");
        Journal writer(journal / "box", berlin.zone());
        for (std::int64_t i = 0; i < c.samples; ++i) {
            // Two windows taking turns now and then, and a clock set back once.
            const std::u16string window = (i / 1000) % 2 ? u"A | app" : u"B | app";
            writer.addSample(c.firstUtc + i * 3, window, u"app", u"/usr/bin/app", RuleSign::None);
            if (i % 5000 == 4999) writer.write();
        }
        writer.write();
        const DayReport report = reportOf(journal, c.day, c.day);
        EXPECT_EQ(report.days.at(0).samples, c.samples);
        EXPECT_EQ(report.skippedLines, 0);
    }
}

// A day file that is a link (a peer planted it, pointing at a start-up file of the user's):
// the writer neither cuts nor appends to its target, says so once, and writes the other
// days; the readers leave it out and name it.
TEST(HostileJournal, DayFileLinkIsNeverFollowed)
{
    ScratchFolder scratch;
    const fs::path journal = scratch.file("journal");
    const fs::path machine = journal / "box";
    const fs::path target = scratch.file("profile");
    const std::string precious = "echo hello\nexport X=1";  // no LF at its end: "torn"
    writeAll(target, precious);
    fs::create_directories(machine);
    fs::create_symlink(target, JournalDayFile(machine, kDay));

    const FixedZone zone(3600);
    std::vector<JournalRun> runs = {
        windowRun(Utc(kDay, 8, 0, 0), 10, u"Docs $(touch x) | app"),
        windowRun(Utc({2026, 12, 16}, 8, 0, 0), 10, u"Next | app"),
    };
    EXPECT_THROW(AppendJournalRuns(machine, runs, zone), JournalLinkRefused);
    EXPECT_EQ(readAll(target), precious);
    EXPECT_TRUE(runs.empty());  // never tried again
    EXPECT_EQ(ReadJournalDay(JournalDayFile(machine, {2026, 12, 16})).lines.size(), 1u);

    // Said once: the next save's lines for that day go quietly.
    Journal writer(machine, zone);
    writer.addSample(Utc(kDay, 9, 0, 0), u"a", u"app", u"/usr/bin/app", RuleSign::None);
    EXPECT_THROW(writer.write(), JournalLinkRefused);
    writer.addSample(Utc(kDay, 9, 1, 0), u"a", u"app", u"/usr/bin/app", RuleSign::None);
    EXPECT_NO_THROW(writer.write());
    EXPECT_TRUE(writer.waitingRuns().empty());
    EXPECT_EQ(readAll(target), precious);

    const DayReport report = reportOf(journal, kDay, {2026, 12, 16});
    EXPECT_EQ(report.days.at(0).samples, 0);
    EXPECT_EQ(report.days.at(1).samples, 10);
    ASSERT_EQ(report.skippedFiles.size(), 1u);
    EXPECT_EQ(report.skippedFiles[0].file, JournalDayFile(machine, kDay).string());
    EXPECT_NE(report.skippedFiles[0].reason.find("link"), std::string::npos);
}

// A machine folder that is a link: the writer writes nothing through it, and a report reads
// the folder it points at once, not twice.
TEST(HostileJournal, MachineFolderLinkIsNeverFollowed)
{
    ScratchFolder scratch;
    const fs::path journal = scratch.file("journal");
    writeAll(JournalDayFile(journal / "box", kDay),
             "09:00:00+01:00\t14\t.\tPage | app\tapp /usr/bin/app\n");
    fs::create_directory_symlink(journal / "box", journal / "twin");

    const FixedZone zone(3600);
    std::vector<JournalRun> runs = {windowRun(Utc(kDay, 8, 0, 0), 10, u"x")};
    EXPECT_THROW(AppendJournalRuns(journal / "twin", runs, zone), JournalLinkRefused);
    EXPECT_TRUE(runs.empty());

    const DayReport report = reportOf(journal);
    EXPECT_EQ(report.machines, std::vector<std::string>{"box"});
    EXPECT_EQ(report.days.at(0).samples, 14);
    ASSERT_EQ(report.skippedFiles.size(), 1u);
    EXPECT_EQ(report.skippedFiles[0].file, (journal / "twin").string());
}

// A FIFO and a folder named like days, and an unreadable day: the report holds the rest and
// names each; only a journal where nothing could be read fails.
TEST(HostileJournal, UnreadableDayFilesAreLeftOutOneByOne)
{
    ScratchFolder scratch;
    const fs::path journal = scratch.file("journal");
    writeAll(JournalDayFile(journal / "alpha", kDay),
             "09:00:00+01:00\t14\t.\tPage | app\tapp /usr/bin/app\n");
    fs::create_directories(journal / "beta");
    ASSERT_EQ(::mkfifo(JournalDayFile(journal / "beta", kDay).c_str(), 0600), 0);
    fs::create_directories(JournalDayFile(journal / "beta", {2026, 12, 16}));
    const fs::path locked = JournalDayFile(journal / "gamma", kDay);
    writeAll(locked, "09:00:00+01:00\t1\t.\tPage | app\tapp /usr/bin/app\n");
    fs::permissions(locked, fs::perms::none);
    const bool rootReads = ::access(locked.c_str(), R_OK) == 0;

    const DayReport report = reportOf(journal, kDay, {2026, 12, 16});
    EXPECT_EQ(report.days.at(0).samples, rootReads ? 15 : 14);
    std::vector<std::string> skipped;
    for (const JournalNotice& notice : report.skippedFiles) skipped.push_back(notice.file);
    std::vector<std::string> expected = {JournalDayFile(journal / "beta", kDay).string(),
                                         JournalDayFile(journal / "beta", {2026, 12, 16}).string()};
    if (!rootReads) expected.push_back(locked.string());
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, expected);
    const std::string json = ReportJson(report);
    EXPECT_NE(json.find("\"skipped_files\":[{\"file\":"), std::string::npos);

    // The Days page too.
    DayTotalsCache cache(journal);
    const DaysSummary summary = cache.summarize({kDay, {2026, 12, 16}}, "", 5);
    EXPECT_EQ(summary.days.at(0).samples, rootReads ? 15 : 14);
    EXPECT_EQ(summary.skippedFiles.size(), expected.size());

    // Nothing readable at all: the report fails, naming the first file.
    fs::remove_all(journal / "alpha");
    fs::remove_all(journal / "gamma");
    try {
        reportOf(journal, kDay, {2026, 12, 16});
        ADD_FAILURE() << "a journal of nothing readable gave a report";
    } catch (const ReportError& error) {
        EXPECT_NE(std::string(error.what()).find("Nothing of the journal could be read"),
                  std::string::npos);
    }
}

// A machine folder whose name is not UTF-8 is left out with a notice, and the JSON stays
// valid UTF-8.
TEST(HostileJournal, MachineNameThatIsNoUtf8IsLeftOut)
{
    ScratchFolder scratch;
    const fs::path journal = scratch.file("journal");
    const std::string bad = "box\xff\xfe";
    writeAll(JournalDayFile(journal / bad, kDay),
             "09:00:00+01:00\t9\t.\tPage | app\tapp /usr/bin/app\n");
    writeAll(JournalDayFile(journal / "good", kDay),
             "09:00:00+01:00\t5\t.\tPage | app\tapp /usr/bin/app\n");
    const DayReport report = reportOf(journal);
    EXPECT_EQ(report.machines, std::vector<std::string>{"good"});
    EXPECT_EQ(report.days.at(0).samples, 5);
    ASSERT_EQ(report.skippedFiles.size(), 1u);
    EXPECT_EQ(report.skippedFiles[0].file, (journal / "box").string() + "\\xFF\\xFE");
    const std::string json = ReportJson(report);
    EXPECT_TRUE(isUtf8(json));
    EXPECT_NE(json.find("box\\\\xFF\\\\xFE"), std::string::npos);
    EXPECT_TRUE(MachineNameProblem(bad).has_value());
}
#endif

// Two data folders with the same machine name: the folder belongs to the first that wrote it;
// the second writes nothing there and says so once, so that no day counts twice.
TEST(HostileJournal, MachineFolderBelongsToOneDataFolder)
{
    ScratchFolder scratch;
    const fs::path journal = scratch.file("journal");
    const fs::path firstFile = scratch.file("first-owner.txt");
    const fs::path secondFile = scratch.file("second-owner.txt");

    // A folder of an older version, without owner: the first writer claims it.
    writeAll(JournalDayFile(journal / "box", kDay),
             "08:00:00+01:00\t2\t.\tOld | app\tapp /usr/bin/app\n");
    const FixedZone zone(3600);
    Journal one(journal / "box", zone, firstFile);
    Journal two(journal / "box", zone, secondFile);
    EXPECT_FALSE(fs::exists(firstFile));  // made at the first write, not before
    const auto sample = [](Journal& journal, int minute) {
        journal.addSample(Utc(kDay, 8, minute, 0), u"Page | app", u"app", u"/usr/bin/app",
                          RuleSign::None);
    };
    sample(one, 10);
    one.write();
    const std::string first = DataFolderOwnerName(firstFile);  // kept from the write
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(JournalFolderOwner(journal / "box"), first);
    sample(two, 10);
    EXPECT_THROW(two.write(), JournalFolderTaken);
    EXPECT_TRUE(two.waitingRuns().empty());
    sample(two, 11);
    EXPECT_NO_THROW(two.write());  // said once
    EXPECT_NE(DataFolderOwnerName(secondFile), first);
    sample(one, 11);
    one.write();
    EXPECT_EQ(reportOf(journal).days.at(0).samples, 4);
    // Nor does the second's purge remove the first's journal.
    two.purge();
    EXPECT_EQ(reportOf(journal).days.at(0).samples, 4);
    one.purge();
    EXPECT_FALSE(fs::exists(journal / "box"));
}
