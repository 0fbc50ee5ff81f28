// SPDX-License-Identifier: GPL-3.0-or-later
#define PCRE2_CODE_UNIT_WIDTH 16
#include "core/regex_matcher.h"

#include <pcre2.h>

#include <new>

#include "core/text.h"

namespace dwellmark::core {

namespace {

// The JIT does not look at the depth limit: it backtracks on a stack of its own instead, and
// gives up with an error when that stack is full. Its maximum is sized so that ordinary
// patterns on any real window title fit with room to spare.
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMax = 1024 * 1024;

PCRE2_SPTR units(std::u16string_view text)
{
    // PCRE2 rejects a null subject even when it is empty.
    static const char16_t kEmpty[1] = {0};
    return reinterpret_cast<PCRE2_SPTR>(text.empty() ? kEmpty : text.data());
}

std::u16string errorMessage(int code)
{
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
    if (length < 0) return u"PCRE2 error " + decimal(code);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer),
                          static_cast<std::size_t>(length));
}

}  // namespace

struct RegexMatcher::Compiled {
    pcre2_code* code = nullptr;  // null when the pattern does not compile
    std::u16string compileError;
    bool reported = false;

    ~Compiled() { pcre2_code_free(code); }
};

struct RegexMatcher::Resources {
    pcre2_match_data* matchData = nullptr;
    pcre2_match_context* matchContext = nullptr;
    pcre2_jit_stack* jitStack = nullptr;

    ~Resources()
    {
        pcre2_jit_stack_free(jitStack);
        pcre2_match_context_free(matchContext);
        pcre2_match_data_free(matchData);
    }
};

RegexMatcher::RegexMatcher() : RegexMatcher(Limits{}) {}

RegexMatcher::RegexMatcher(Limits limits)
    : limits_(limits), useJit_(limits.useJit && jitAvailable()), resources_(new Resources)
{
    // Only whether there was a match is asked, never where.
    resources_->matchData = pcre2_match_data_create(1, nullptr);
    resources_->matchContext = pcre2_match_context_create(nullptr);
    if (!resources_->matchData || !resources_->matchContext) throw std::bad_alloc();
    pcre2_set_match_limit(resources_->matchContext, limits_.matchLimit);
    pcre2_set_depth_limit(resources_->matchContext, limits_.depthLimit);
    if (useJit_) {
        resources_->jitStack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
        if (resources_->jitStack) {
            pcre2_jit_stack_assign(resources_->matchContext, nullptr, resources_->jitStack);
        } else {
            useJit_ = false;
        }
    }
}

RegexMatcher::~RegexMatcher() = default;

bool RegexMatcher::jitAvailable()
{
    std::uint32_t available = 0;
    return pcre2_config(PCRE2_CONFIG_JIT, &available) >= 0 && available == 1;
}

bool RegexMatcher::jitCompiled(std::u16string_view pattern) const
{
    const auto it = cache_.find(pattern);
    if (it == cache_.end() || !it->second->code) return false;
    std::size_t jitSize = 0;
    return pcre2_pattern_info(it->second->code, PCRE2_INFO_JITSIZE, &jitSize) == 0 && jitSize > 0;
}

RegexMatcher::Compiled& RegexMatcher::compiled(std::u16string_view pattern)
{
    if (auto it = cache_.find(pattern); it != cache_.end()) return *it->second;
    if (cache_.size() >= kMaxCachedPatterns) cache_.clear();

    auto entry = std::make_unique<Compiled>();
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    entry->code = pcre2_compile(units(pattern), pattern.size(), PCRE2_UTF | PCRE2_MATCH_INVALID_UTF,
                                &errorCode, &errorOffset, nullptr);
    if (!entry->code) {
        entry->compileError = errorMessage(errorCode);
    } else if (useJit_) {
        // A pattern the JIT cannot take is still matched by the interpreter, with the same
        // results.
        pcre2_jit_compile(entry->code, PCRE2_JIT_COMPLETE);
    }
    Compiled& result = *entry;
    cache_.emplace(std::u16string(pattern), std::move(entry));
    return result;
}

RegexResult RegexMatcher::test(std::u16string_view pattern, std::u16string_view subject)
{
    Compiled& entry = compiled(pattern);
    RegexResult result;
    if (!entry.code) {
        result.outcome = RegexOutcome::InvalidPattern;
        result.message = entry.compileError;
    } else {
        const int rc = pcre2_match(entry.code, units(subject), subject.size(), 0, PCRE2_NOTEMPTY,
                                   resources_->matchData, resources_->matchContext);
        if (rc >= 0) {
            result.outcome = RegexOutcome::Match;
        } else if (rc == PCRE2_ERROR_NOMATCH) {
            result.outcome = RegexOutcome::NoMatch;
        } else {
            result.outcome = RegexOutcome::Failed;
            result.message = errorMessage(rc);
        }
    }
    if (!result.matched() && result.outcome != RegexOutcome::NoMatch && !entry.reported) {
        entry.reported = true;
        result.firstReport = true;
    }
    return result;
}

}  // namespace dwellmark::core
