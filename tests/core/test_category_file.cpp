// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "core/categories/category_file.h"
#include "scratch_folder.h"

using namespace dwellmark::core;
namespace fs = std::filesystem;

namespace {

CategorySet sampleSet()
{
    CategorySet set;
    set.categories = {
        {u"Work/Mail",
         {{ConditionField::Title, RuleKind::Plain, u"Inbox\tand\\more\n"},
          {ConditionField::Program, RuleKind::Regex, u"^thunder(bird)?$"}}},
        {u"Work", {}},
        {u"Break/Vid\u00e9o \U0001F3AC", {{ConditionField::Key, RuleKind::Plain, u" | vlc"}}},
    };
    set.goals = {
        {GoalDirection::AtMost, GoalSpan::Day, GoalTarget::Category, u"Break", 45},
        {GoalDirection::AtLeast, GoalSpan::Week, GoalTarget::Economized, u"", 600},
        {GoalDirection::AtMost, GoalSpan::Week, GoalTarget::Wasted, u"", 7 * 24 * 60},
    };
    return set;
}

// The scratch folder's journal/, made.
fs::path journalIn(const ScratchFolder& scratch)
{
    const fs::path journal = ScratchFolder::native(scratch.file("journal"));
    fs::create_directories(journal);
    return journal;
}

}  // namespace

TEST(CategoryFile, WhatIsWrittenReadsBackAsItWas)
{
    const CategorySet set = sampleSet();
    const std::string bytes = FormatCategoryFile(set);
    EXPECT_TRUE(
        bytes.starts_with("Dwellmark categories 1\ncategory\tWork/Mail\n"
                          "condition\ttitle\ttext\tInbox\\tand\\\\more\\n\n"))
        << bytes;
    const CategoryFileParse parse = ParseCategoryFile(bytes);
    ASSERT_TRUE(parse.set) << parse.problem;
    EXPECT_EQ(*parse.set, set);

    // A file carried through an editor on Windows, and one with nothing set.
    std::string windows = "\xEF\xBB\xBF";
    for (const char c : bytes) {
        if (c == '\n') windows += '\r';
        windows += c;
    }
    const CategoryFileParse fromWindows = ParseCategoryFile(windows + "\r\n");
    ASSERT_TRUE(fromWindows.set) << fromWindows.problem;
    EXPECT_EQ(*fromWindows.set, set);
    const CategoryFileParse empty = ParseCategoryFile(FormatCategoryFile({}));
    ASSERT_TRUE(empty.set);
    EXPECT_TRUE(empty.set->empty());
}

// A file this version cannot read whole is refused, with the line that stops it: reading the
// rest would lose the line on the next save.
TEST(CategoryFile, RefusesWhatItCannotReadWhole)
{
    struct Case {
        std::string bytes;
        std::string problem;
    };
    const std::string head = "Dwellmark categories 1\n";
    const Case cases[] = {
        {"", "it is empty"},
        {"Something else\n", "it is no categories file of Dwellmark"},
        {"Dwellmark categories x\n", "it is no categories file of Dwellmark"},
        {"Dwellmark categories 0\n", "it is no categories file of Dwellmark"},
        {"Dwellmark categories 2\ncategory\tWork\ncolour\tWork\tred\n",
         "a later Dwellmark wrote it (format 2; this one reads format 1)"},
        {head + "colour\tWork\tred\n", "line 2: a record of an unknown kind"},
        {head + "condition\ttitle\ttext\tx\n", "line 2: a condition before any category"},
        {head + "category\tWork\ncondition\twindow\ttext\tx\n",
         "line 3: a condition on an unknown part of the window"},
        {head + "category\tWork\ncondition\ttitle\tglob\tx\n",
         "line 3: a condition of an unknown kind"},
        {head + "category\tWork\ncondition\ttitle\ttext\t\n",
         "line 3: a condition's text is empty or too long"},
        {head + "category\tWork\ncondition\ttitle\ttext\t\\q\n",
         "line 3: the condition's text holds an unknown escape"},
        {head + "category\tUncategorised\n",
         "line 2: \"Uncategorised\" is the time no category took; choose another name."},
        {head + "category\t / \n", "line 2: A category needs a name."},
        {head + "goal\tat-most\tday\tcategory\tWork\t1441\n",
         "line 2: a goal's minutes lie between 1 and a day's or a week's"},
        {head + "goal\tat-most\tday\tcategory\tWork\t-5\n",
         "line 2: a goal's minutes lie between 1 and a day's or a week's"},
        {head + "goal\tat-most\tday\twasted\tWork\t5\n",
         "line 2: a goal on economized or wasted time names no category"},
        {head + "goal\tat-most\tday\tcategory\t\t5\n", "line 2: a goal on a category names none"},
        {head + "goal\tsome\tday\tcategory\tWork\t5\n", "line 2: a goal is at-least or at-most"},
        {head + "goal\tat-most\tmonth\tcategory\tWork\t5\n",
         "line 2: a goal counts a day or a week"},
        {head + "category\tWork\textra\n", "line 2: a category has one field, its name"},
    };
    for (const Case& c : cases) {
        const CategoryFileParse parse = ParseCategoryFile(c.bytes);
        EXPECT_FALSE(parse.set) << c.bytes;
        EXPECT_EQ(parse.problem, c.problem) << c.bytes;
    }
    // Limits: a week's minutes are fine for a weekly goal.
    EXPECT_TRUE(ParseCategoryFile(head + "goal\tat-least\tweek\teconomized\t\t10080\n").set);
}

TEST(CategoryFile, SavesAtomicallyAndReadsBack)
{
    ScratchFolder scratch;
    const fs::path journal = ScratchFolder::native(scratch.file("journal"));
    const CategoryFileState none = LoadCategoryFile(journal);
    EXPECT_FALSE(none.exists);
    EXPECT_TRUE(none.refusal.empty());
    EXPECT_TRUE(none.set.empty());

    SaveCategoryFile(journal, sampleSet());
    const CategoryFileState state = LoadCategoryFile(journal);
    EXPECT_TRUE(state.exists);
    EXPECT_TRUE(state.refusal.empty()) << state.refusal;
    EXPECT_EQ(state.set, sampleSet());
    // Only the file itself is left: no temporary file beside it.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(journal)) ++entries;
    EXPECT_EQ(entries, 1u);
}

// A file another version wrote, or one spoilt by hand, is said and kept as it is: a save
// fails instead of writing over it.
TEST(CategoryFile, NeverWritesOverARefusedFile)
{
    ScratchFolder scratch;
    const fs::path journal = journalIn(scratch);
    const std::string path = scratch.file("journal/categories.txt");
    const std::string later = "Dwellmark categories 7\ncategory\tWork\nshade\tWork\tblue\n";
    ScratchFolder::write(path, later);
    const CategoryFileState state = LoadCategoryFile(journal);
    EXPECT_TRUE(state.exists);
    EXPECT_TRUE(state.set.empty());
    EXPECT_NE(state.refusal.find("a later Dwellmark wrote it (format 7"), std::string::npos)
        << state.refusal;
    EXPECT_NE(state.refusal.find("It is left as it is."), std::string::npos);
    EXPECT_THROW(SaveCategoryFile(journal, sampleSet()), CategoryFileError);
    EXPECT_EQ(ScratchFolder::read(path), later);

    // Neither is a file too large to be one, nor a folder in its place.
    ScratchFolder::write(path,
                         "Dwellmark categories 1\n" + std::string(kMaxCategoryFileBytes, '\n'));
    EXPECT_NE(LoadCategoryFile(journal).refusal.find("larger than any Dwellmark writes"),
              std::string::npos);
    EXPECT_THROW(SaveCategoryFile(journal, sampleSet()), CategoryFileError);
    fs::remove(ScratchFolder::native(path));
    fs::create_directory(ScratchFolder::native(path));
    EXPECT_FALSE(LoadCategoryFile(journal).refusal.empty());
    EXPECT_THROW(SaveCategoryFile(journal, sampleSet()), CategoryFileError);
}

// Two machines that change the categories at once leave the sync tool a conflict: it keeps
// one version under the name and the other beside it. The copy is said, never dropped.
TEST(CategoryFile, NoticesTheSyncToolsConflictCopies)
{
    ScratchFolder scratch;
    const fs::path journal = journalIn(scratch);
    SaveCategoryFile(journal, sampleSet());
    const std::string syncthing = "categories.sync-conflict-20261218-101500-ABCDEF7.txt";
    const std::string dropbox = "categories (laptop's conflicted copy 2026-12-18).txt";
    CategorySet other = sampleSet();
    other.categories.pop_back();
    ScratchFolder::write(scratch.file("journal/" + syncthing), FormatCategoryFile(other));
    ScratchFolder::write(scratch.file("journal/" + dropbox), FormatCategoryFile(other));
    // Not conflict copies: a sync tool's file in the making, another file, a machine's folder.
    ScratchFolder::write(scratch.file("journal/.syncthing.categories.txt.tmp"), "x");
    ScratchFolder::write(scratch.file("journal/categories-old.txt"), "x");
    fs::create_directory(ScratchFolder::native(scratch.file("journal/categories conflict.txt")));

    const CategoryFileState state = LoadCategoryFile(journal);
    EXPECT_EQ(state.set, sampleSet());
    EXPECT_EQ(state.conflictCopies, (std::vector<std::string>{dropbox, syncthing}));
    const std::string text = ConflictCopiesText(state.conflictCopies);
    EXPECT_NE(text.find(syncthing), std::string::npos);
    EXPECT_NE(text.find(dropbox), std::string::npos);
    EXPECT_EQ(ConflictCopiesText({}), "");
    // Saving leaves the copies for the user to look through.
    SaveCategoryFile(journal, other);
    EXPECT_EQ(LoadCategoryFile(journal).conflictCopies.size(), 2u);
}
