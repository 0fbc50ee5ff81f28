// SPDX-License-Identifier: GPL-3.0-or-later
#define PCRE2_CODE_UNIT_WIDTH 16
#include <gtest/gtest.h>
#include <pcre2.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "core/regex_matcher.h"
#include "core/text.h"

using namespace dwellmark::core;

namespace {

const std::u16string kKey = u"Report.txt - Editor | editor.exe";

struct Case {
    std::u16string pattern;
    std::u16string subject;
    RegexOutcome outcome;
};

const Case kSemantics[] = {
    // Case-sensitive, found anywhere.
    {u"Report", kKey, RegexOutcome::Match},
    {u"report", kKey, RegexOutcome::NoMatch},
    {u"(?i)report", kKey, RegexOutcome::Match},
    {u"editor", kKey, RegexOutcome::Match},
    // Anchors hold only at the ends of the key.
    {u"^Report", kKey, RegexOutcome::Match},
    {u"^Editor", kKey, RegexOutcome::NoMatch},
    {u"editor\\.exe$", kKey, RegexOutcome::Match},
    {u"Editor$", kKey, RegexOutcome::NoMatch},
    {u"^Report.*exe$", kKey, RegexOutcome::Match},
    // ASCII-only classes: accented letters are not \w, other digits are not \d, U+00A0 is not
    // \s, and \b sees the accented letter as a non-word character.
    {u"\\w+", u"\u00e9", RegexOutcome::NoMatch},
    {u"^\\w+$", u"caf\u00e9", RegexOutcome::NoMatch},
    {u"\\d", u"\u0663", RegexOutcome::NoMatch},
    {u"\\d\\d", u"a42", RegexOutcome::Match},
    {u"\\s", u"a\u00a0b", RegexOutcome::NoMatch},
    {u"\\s", u"a\tb", RegexOutcome::Match},
    {u"\\bfoo", u"\u00e9foo", RegexOutcome::Match},
    {u"\\Bfoo", u"\u00e9foo", RegexOutcome::NoMatch},
    // An empty match does not count; alternatives that match something still do.
    {u"x*", u"Report - Editor | editor", RegexOutcome::NoMatch},
    {u"x*", kKey, RegexOutcome::Match},
    {u"", kKey, RegexOutcome::NoMatch},
    {u"^", kKey, RegexOutcome::NoMatch},
    {u"(?=Report)", kKey, RegexOutcome::NoMatch},
    {u"q*|txt", kKey, RegexOutcome::Match},
    {u"o*", kKey, RegexOutcome::Match},
    {u"x*", u"", RegexOutcome::NoMatch},
    // A character is a code point: an emoji (two UTF-16 units) is one '.'.
    {u"^.$", u"\U0001F600", RegexOutcome::Match},
    {u"^..$", u"\U0001F600", RegexOutcome::NoMatch},
    {u"^\U0001F600 \\| x$", u"\U0001F600 | x", RegexOutcome::Match},
    {u"[\U0001F600]", u"a\U0001F600b", RegexOutcome::Match},
    // A lone surrogate in the key spoils nothing else in it, and is no character at all.
    {u"Report", u"\xD800Report | x", RegexOutcome::Match},
    {u"x$", u"\xD800Report | x", RegexOutcome::Match},
    {u"^Report", u"\xD800Report | x", RegexOutcome::NoMatch},
    {u"^.Report", u"\xD800Report | x", RegexOutcome::NoMatch},
    {u"Report", u"Report\xDC00", RegexOutcome::Match},
    // Invalid patterns.
    {u"(", kKey, RegexOutcome::InvalidPattern},
    {u"[a-", kKey, RegexOutcome::InvalidPattern},
    {u"a{2,1}", kKey, RegexOutcome::InvalidPattern},
    {u"\\", kKey, RegexOutcome::InvalidPattern},
    {u"a\xD800", kKey, RegexOutcome::InvalidPattern},
};

// Catastrophic backtracking on a title-sized key.
const Case kRunaway[] = {
    {u"(a+)+$", std::u16string(200, u'a') + u"!", RegexOutcome::Failed},
    {u"(a|a)+$", std::u16string(200, u'a') + u"!", RegexOutcome::Failed},
    {u"^(\\w+\\s?)*$", std::u16string(200, u'a') + u"!", RegexOutcome::Failed},
    {u"((a+)+)+$", std::u16string(30, u'a') + u"!", RegexOutcome::Failed},
};

class RegexMatcherModes : public ::testing::TestWithParam<bool> {
protected:
    RegexMatcher::Limits limits() const
    {
        RegexMatcher::Limits l;
        l.useJit = GetParam();
        return l;
    }
};

}  // namespace

namespace dwellmark::core {
void PrintTo(RegexOutcome outcome, std::ostream* os)
{
    static const char* const names[] = {"Match", "NoMatch", "InvalidPattern", "Failed"};
    *os << names[static_cast<int>(outcome)];
}
}  // namespace dwellmark::core

TEST_P(RegexMatcherModes, FollowsThePatternRules)
{
    RegexMatcher matcher(limits());
    for (const Case& c : kSemantics) {
        const RegexResult r = matcher.test(c.pattern, c.subject);
        EXPECT_EQ(r.outcome, c.outcome) << toUtf8(c.pattern) << " on " << toUtf8(c.subject);
        if (c.outcome == RegexOutcome::InvalidPattern) {
            EXPECT_FALSE(r.message.empty());
        }
    }
}

TEST_P(RegexMatcherModes, GivesUpOnRunawayPatternsAtTheLimit)
{
    RegexMatcher matcher(limits());
    for (const Case& c : kRunaway) {
        const RegexResult r = matcher.test(c.pattern, c.subject);
        EXPECT_EQ(r.outcome, c.outcome) << toUtf8(c.pattern);
        EXPECT_EQ(toUtf8(r.message), "match limit exceeded") << toUtf8(c.pattern);
        // The same pattern still matches where it has nothing to backtrack over.
        EXPECT_TRUE(matcher.test(c.pattern, u"aaa").matched()) << toUtf8(c.pattern);
    }
}

TEST_P(RegexMatcherModes, ReportsEachTroublesomePatternOnce)
{
    RegexMatcher matcher(limits());
    const std::u16string runaway = std::u16string(200, u'a') + u"!";
    EXPECT_TRUE(matcher.test(u"(", kKey).firstReport);
    EXPECT_FALSE(matcher.test(u"(", kKey).firstReport);
    EXPECT_FALSE(matcher.test(u"(", u"other key").firstReport);
    EXPECT_TRUE(matcher.test(u"[", kKey).firstReport);

    EXPECT_FALSE(matcher.test(u"(a+)+$", u"aaa").firstReport);
    EXPECT_TRUE(matcher.test(u"(a+)+$", runaway).firstReport);
    EXPECT_FALSE(matcher.test(u"(a+)+$", runaway).firstReport);
    EXPECT_EQ(matcher.test(u"(a+)+$", runaway).outcome, RegexOutcome::Failed);
    EXPECT_FALSE(matcher.test(u"Report", kKey).firstReport);
}

TEST_P(RegexMatcherModes, CacheKeepsResultsAsPatternsComeAndGo)
{
    RegexMatcher cached(limits());
    // Many patterns, some repeated and interleaved, some invalid, past the cache's capacity.
    for (std::size_t round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < RegexMatcher::kMaxCachedPatterns + 50; i += 7) {
            const std::u16string pattern = u"^" + decimal(static_cast<std::int64_t>(i)) + u" ";
            const std::u16string subject = decimal(static_cast<std::int64_t>(i)) + u" | x";
            EXPECT_TRUE(cached.test(pattern, subject).matched());
            EXPECT_FALSE(cached.test(pattern, u"0" + subject).matched());
            EXPECT_EQ(cached.test(u"(" + pattern, subject).outcome, RegexOutcome::InvalidPattern);
        }
    }
    EXPECT_LE(cached.cachedPatterns(), RegexMatcher::kMaxCachedPatterns);
    for (const Case& c : kSemantics) {
        RegexMatcher fresh(limits());
        EXPECT_EQ(cached.test(c.pattern, c.subject).outcome,
                  fresh.test(c.pattern, c.subject).outcome)
            << toUtf8(c.pattern);
    }
}

INSTANTIATE_TEST_SUITE_P(JitAndInterpreter, RegexMatcherModes, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Jit" : "Interpreter";
                         });

TEST(RegexMatcher, UsesTheJitWhereTheLibraryHasIt)
{
    // The library itself says whether it has a JIT; the compiled pattern says whether it got
    // JIT code.
    std::uint32_t libraryHasJit = 0;
    ASSERT_GE(pcre2_config(PCRE2_CONFIG_JIT, &libraryHasJit), 0);
    RegexMatcher matcher;
    EXPECT_EQ(matcher.test(u"ab+c", u"xabbbc").outcome, RegexOutcome::Match);
    EXPECT_EQ(matcher.jitCompiled(u"ab+c"), libraryHasJit == 1);
    EXPECT_EQ(matcher.usesJit(), libraryHasJit == 1);

    RegexMatcher::Limits noJit;
    noJit.useJit = false;
    RegexMatcher interpreter(noJit);
    EXPECT_EQ(interpreter.test(u"ab+c", u"xabbbc").outcome, RegexOutcome::Match);
    EXPECT_FALSE(interpreter.jitCompiled(u"ab+c"));
    EXPECT_FALSE(interpreter.usesJit());
}
