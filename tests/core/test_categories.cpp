// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/categories/categories.h"
#include "core/text.h"

using namespace dwellmark::core;

namespace {

CategoryCondition cond(ConditionField field, RuleKind kind, std::u16string pattern)
{
    return {field, kind, std::move(pattern)};
}

constexpr auto Title = ConditionField::Title;
constexpr auto Program = ConditionField::Program;
constexpr auto Key = ConditionField::Key;
constexpr auto Text = RuleKind::Plain;
constexpr auto Regex = RuleKind::Regex;

}  // namespace

TEST(Categories, SplitWindowKey)
{
    struct Case {
        std::u16string window, application, title, program;
    };
    const Case cases[] = {
        {u"Inbox - Mail | thunderbird", u"thunderbird /usr/bin/thunderbird", u"Inbox - Mail",
         u"thunderbird"},
        // The title holds the separator itself.
        {u"a | b | code", u"code /usr/bin/code", u"a | b", u"code"},
        // So does the program's file name: the application key says where it starts.
        {u"Title | odd | name", u"odd | name /opt/odd | name", u"Title", u"odd | name"},
        {u" | code", u"code /usr/bin/code", u"", u"code"},
        // An image path ending in a backslash: no file name at all.
        {u"Setup | ", u" C:\\Setup\\", u"Setup", u""},
        // Keys that disagree: the last separator ends the title.
        {u"x | y | z", u"other /p", u"x | y", u"z"},
        {u"no separator", u"p /p", u"no separator", u""},
    };
    for (const Case& c : cases) {
        const WindowParts parts = SplitWindowKey(c.window, c.application);
        EXPECT_EQ(parts.title, c.title) << toUtf8(c.window);
        EXPECT_EQ(parts.program, c.program) << toUtf8(c.window);
    }
}

TEST(Categories, PathsAreNormalizedAndChecked)
{
    EXPECT_EQ(NormalizeCategoryPath(u" Work / Mail/"), u"Work/Mail");
    EXPECT_EQ(NormalizeCategoryPath(u"//Break//Video\t"), u"Break/Video");
    EXPECT_EQ(NormalizeCategoryPath(u" / "), u"");
    EXPECT_TRUE(CategoryPathProblem(u""));
    EXPECT_TRUE(CategoryPathProblem(u"Uncategorised"));
    EXPECT_TRUE(CategoryPathProblem(u"Uncategorised/Later"));
    EXPECT_FALSE(CategoryPathProblem(u"Uncategorised things"));
    EXPECT_TRUE(CategoryPathProblem(std::u16string(401, u'x')));
    EXPECT_FALSE(CategoryPathProblem(u"Work/Mail"));
    EXPECT_TRUE(CategoryPathWithin(u"Work/Mail", u"Work"));
    EXPECT_TRUE(CategoryPathWithin(u"Work", u"Work"));
    EXPECT_FALSE(CategoryPathWithin(u"Workshop", u"Work"));
    EXPECT_FALSE(CategoryPathWithin(u"Work", u"Work/Mail"));
}

// The first category in the user's order that has a matching condition takes the window,
// whatever the tree; each condition looks only at its own part of the window.
TEST(Categories, FirstMatchInOrderTakesTheWindow)
{
    const std::vector<Category> categories = {
        {u"Work/Mail", {cond(Title, Text, u"Inbox"), cond(Program, Text, u"thunderbird")}},
        {u"Break/Video", {cond(Program, Regex, u"^(vlc|mpv)$"), cond(Title, Regex, u"YouTube$")}},
        {u"Work/Code", {cond(Program, Text, u"code")}},
        // A parent with a condition of its own, after its children.
        {u"Work", {cond(Key, Text, u" | xterm")}},
        // A pattern that does not compile matches nothing and is said once.
        {u"Reading", {cond(Title, Regex, u"(Manual"), cond(Title, Text, u"Manual")}},
    };
    struct Case {
        std::u16string window, application;
        int category, condition;
    };
    const Case cases[] = {
        {u"Inbox - Mail | thunderbird", u"thunderbird /usr/bin/thunderbird", 0, 0},
        {u"Drafts | thunderbird", u"thunderbird /usr/bin/thunderbird", 0, 1},
        // The program's name in the title is no program.
        {u"thunderbird download | firefox", u"firefox /usr/bin/firefox", -1, -1},
        // Order: the mail category comes first, though the video one matches too.
        {u"Inbox zero - YouTube | firefox", u"firefox /usr/bin/firefox", 0, 0},
        {u"Cats - YouTube | firefox", u"firefox /usr/bin/firefox", 1, 1},
        {u"movie.mkv | vlc", u"vlc /usr/bin/vlc", 1, 0},
        {u"movie.mkv | vlc2", u"vlc2 /usr/bin/vlc2", -1, -1},
        {u"main.cpp - code | code", u"code /usr/bin/code", 2, 0},
        // Letter case counts, as in the point rules.
        {u"Code review | firefox", u"firefox /usr/bin/firefox", -1, -1},
        {u"vim | xterm", u"xterm /usr/bin/xterm", 3, 0},
        {u" | code", u"code /usr/bin/code", 2, 0},
        {u"Manual | okular", u"okular /usr/bin/okular", 4, 1},
        {u"YouTube | okular", u"okular /usr/bin/okular", 1, 1},
    };
    Categorizer categorizer(categories);
    for (const Case& c : cases) {
        EXPECT_EQ(categorizer.match(c.window, c.application),
                  (CategoryMatch{c.category, c.condition}))
            << toUtf8(c.window);
    }
    ASSERT_EQ(categorizer.problems().size(), 1u);
    EXPECT_NE(toUtf8(categorizer.problems()[0]).find("(Manual"), std::string::npos);
}

TEST(Categories, NoCategoriesLeaveEverythingUncategorised)
{
    Categorizer categorizer({});
    EXPECT_FALSE(categorizer.match(u"Inbox | thunderbird", u"thunderbird /t").categorised());
    EXPECT_EQ(WhyHereText({}, {}), u"Uncategorised: no category's condition matches");
}

TEST(Categories, WhyHereNamesTheCategoryAndCondition)
{
    const std::vector<Category> categories = {
        {u"Work/Mail", {cond(Title, Text, u"Inbox"), cond(Program, Regex, u"^thunder")}},
    };
    EXPECT_EQ(WhyHereText(categories, {0, 0}), u"Work/Mail: the title contains \"Inbox\"");
    EXPECT_EQ(WhyHereText(categories, {0, 1}), u"Work/Mail: the program matches ^thunder");
    // A stale answer for categories that have changed since says only what it can.
    EXPECT_EQ(WhyHereText(categories, {0, 7}), u"Work/Mail");
    EXPECT_EQ(WhyHereText(categories, {3, 0}), u"Uncategorised: no category's condition matches");
}
