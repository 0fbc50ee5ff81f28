// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/keyed_map.h"

namespace dwellmark::core {

enum class RegexOutcome {
    Match,  // a non-empty match somewhere in the text
    NoMatch,
    InvalidPattern,  // the pattern does not compile
    Failed,          // matching gave up (match or depth limit, out of memory)
};

struct RegexResult {
    RegexOutcome outcome = RegexOutcome::NoMatch;
    // PCRE2's message for InvalidPattern and Failed, e.g. "missing closing parenthesis" or
    // "match limit exceeded".
    std::u16string message;
    // True only the first time this matcher gives InvalidPattern or Failed for the pattern,
    // so that each troublesome pattern is reported once.
    bool firstReport = false;

    bool matched() const { return outcome == RegexOutcome::Match; }
};

// Perl-compatible pattern tests on PCRE2's 16-bit library. Patterns are compiled in UTF mode
// (a character is a code point) with nothing else: case-sensitive, anchors only at the ends of
// the text, \d \w \s \b ASCII-only. Ill-formed UTF-16 in the text (a lone surrogate) never
// matches a character but does not spoil the rest of the text. An empty match does not count.
//
// Every match runs under a match limit and a depth limit, so a pattern with catastrophic
// backtracking gives Failed within about a millisecond instead of stalling the tick. Compiled
// patterns are kept by pattern text; a pattern's result depends only on its text and the
// subject, so adding or deleting rules never changes another rule's result.
class RegexMatcher {
public:
    static constexpr std::uint32_t kDefaultMatchLimit = 100000;
    static constexpr std::uint32_t kDefaultDepthLimit = 10000;
    // Compiled patterns kept at most; beyond that the cache starts afresh.
    static constexpr std::size_t kMaxCachedPatterns = 4096;

    struct Limits {
        std::uint32_t matchLimit = kDefaultMatchLimit;
        std::uint32_t depthLimit = kDefaultDepthLimit;
        // JIT-compile patterns when the library supports it.
        bool useJit = true;
    };

    RegexMatcher();
    explicit RegexMatcher(Limits limits);
    ~RegexMatcher();
    RegexMatcher(const RegexMatcher&) = delete;
    RegexMatcher& operator=(const RegexMatcher&) = delete;

    // Does `pattern` match a non-empty piece of `subject`?
    RegexResult test(std::u16string_view pattern, std::u16string_view subject);

    // Whether the library in use can JIT-compile, and whether this matcher does.
    static bool jitAvailable();
    bool usesJit() const { return useJit_; }
    std::size_t cachedPatterns() const { return cache_.size(); }
    // Whether `pattern`, compiled by an earlier test(), runs as JIT code.
    bool jitCompiled(std::u16string_view pattern) const;

private:
    struct Compiled;
    struct Resources;

    Compiled& compiled(std::u16string_view pattern);

    Limits limits_;
    bool useJit_;
    std::unique_ptr<Resources> resources_;
    std::unordered_map<std::u16string, std::unique_ptr<Compiled>, U16Hash, std::equal_to<>> cache_;
};

}  // namespace dwellmark::core
