// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/privacy/privacy_rules.h"
#include "core/regex_matcher.h"

namespace dwellmark::core {

// The titles a key is kept under instead of its own.
inline constexpr std::u16string_view kHiddenTitle = u"(private)";
inline constexpr std::u16string_view kUntitledTitle = u"(untitled)";

// What becomes of one window.
enum class WindowFate : std::uint8_t {
    Keep,     // under `key`, which "Record no window titles" may have made untitled
    Hide,     // under "(private) | program"
    Private,  // charged to nothing, a private span in the journal
    Drop,     // not recorded at all
};

struct PrivacyDecision {
    WindowFate fate = WindowFate::Keep;
    // The key to record for Keep and Hide; empty otherwise.
    std::u16string key;
    // The rule that decided, -1 for none.
    int rule = -1;
};

// Whether one rule matches a window key, as a point rule would: a piece of text occurs in it, or
// the regular expression finds a non-empty match. A regular expression that gives up on its
// limits counts as a match: a rule meant to keep a title out must not let it through when it
// cannot tell. An invalid one matches nothing (the page does not save it).
bool PrivacyRuleMatches(const PrivacyRule& rule, std::u16string_view windowKey,
                        RegexMatcher& matcher);

// The title and program of a key "title | program" (the program is after the last " | ").
struct KeyParts {
    std::u16string_view title;
    std::u16string_view program;
};
KeyParts SplitWindowKey(std::u16string_view windowKey);

// Every rule is tested and the strictest match wins (don't record, then private, then hide),
// so the order of the list never lets a title through.
PrivacyDecision DecidePrivacy(const PrivacyRules& rules, std::u16string_view windowKey,
                              RegexMatcher& matcher);

// One sample as the tick is to take it.
struct ScreenedSample {
    WindowFate fate = WindowFate::Keep;
    // The title to take in place of the window's own ("(private)", "(untitled)"); none keeps it.
    std::optional<std::u16string> title;
};

// The rules as the tick applies them: the decision for the window in front is kept until the
// window or the rules change, so a window that stays in front costs one comparison a tick.
class PrivacyFilter {
public:
    void setRules(PrivacyRules rules);
    const PrivacyRules& rules() const { return rules_; }
    bool active() const { return !rules_.empty(); }

    // The fate of the sampled window. Without rules every sample is kept as it is.
    const ScreenedSample& screen(std::u16string_view title, std::u16string_view imagePath);

private:
    PrivacyRules rules_;
    RegexMatcher matcher_;
    std::u16string lastTitle_;
    std::u16string lastImagePath_;
    ScreenedSample last_;
    bool haveLast_ = false;
};

}  // namespace dwellmark::core
