// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/privacy/privacy_filter.h"

#include "core/usage_ledger.h"

namespace dwellmark::core {

namespace {

constexpr std::u16string_view kKeySeparator = u" | ";

// How strict a fate is: a stricter match wins over a milder one.
int strictness(WindowFate fate)
{
    switch (fate) {
        case WindowFate::Keep:
            return 0;
        case WindowFate::Hide:
            return 1;
        case WindowFate::Private:
            return 2;
        case WindowFate::Drop:
            return 3;
    }
    return 0;
}

WindowFate fateOf(PrivacyAction action)
{
    switch (action) {
        case PrivacyAction::HideTitle:
            return WindowFate::Hide;
        case PrivacyAction::CountAsPrivate:
            return WindowFate::Private;
        case PrivacyAction::DontRecord:
            return WindowFate::Drop;
    }
    return WindowFate::Keep;
}

std::u16string keyWithTitle(std::u16string_view title, std::u16string_view program)
{
    std::u16string key;
    key.reserve(title.size() + kKeySeparator.size() + program.size());
    key.append(title).append(kKeySeparator).append(program);
    return key;
}

}  // namespace

bool PrivacyRuleMatches(const PrivacyRule& rule, std::u16string_view windowKey,
                        RegexMatcher& matcher)
{
    if (rule.pattern.empty()) return false;
    if (rule.kind == RuleKind::Plain) return windowKey.find(rule.pattern) != std::u16string::npos;
    const RegexResult result = matcher.test(rule.pattern, windowKey);
    return result.matched() || result.outcome == RegexOutcome::Failed;
}

KeyParts SplitWindowKey(std::u16string_view windowKey)
{
    const std::size_t at = windowKey.rfind(kKeySeparator);
    if (at == std::u16string_view::npos) return {windowKey, {}};
    return {windowKey.substr(0, at), windowKey.substr(at + kKeySeparator.size())};
}

PrivacyDecision DecidePrivacy(const PrivacyRules& rules, std::u16string_view windowKey,
                              RegexMatcher& matcher)
{
    PrivacyDecision decision;
    for (std::size_t i = 0; i < rules.rules.size(); ++i) {
        const PrivacyRule& rule = rules.rules[i];
        const WindowFate fate = fateOf(rule.action);
        if (strictness(fate) <= strictness(decision.fate)) continue;
        if (!PrivacyRuleMatches(rule, windowKey, matcher)) continue;
        decision.fate = fate;
        decision.rule = static_cast<int>(i);
        if (fate == WindowFate::Drop) break;
    }
    const KeyParts parts = SplitWindowKey(windowKey);
    switch (decision.fate) {
        case WindowFate::Keep:
            decision.key = rules.recordNoTitles ? keyWithTitle(kUntitledTitle, parts.program)
                                                : std::u16string(windowKey);
            break;
        case WindowFate::Hide:
            decision.key = keyWithTitle(kHiddenTitle, parts.program);
            break;
        case WindowFate::Private:
        case WindowFate::Drop:
            break;
    }
    return decision;
}

void PrivacyFilter::setRules(PrivacyRules rules)
{
    rules_ = std::move(rules);
    haveLast_ = false;
}

const ScreenedSample& PrivacyFilter::screen(std::u16string_view title,
                                            std::u16string_view imagePath)
{
    if (rules_.empty()) {
        static const ScreenedSample kept;
        return kept;
    }
    if (haveLast_ && title == lastTitle_ && imagePath == lastImagePath_) return last_;
    const std::u16string key = MakeWindowKey(title, ExecutableFileName(imagePath));
    const PrivacyDecision decision = DecidePrivacy(rules_, key, matcher_);
    last_ = ScreenedSample{decision.fate, std::nullopt};
    if (decision.fate == WindowFate::Hide)
        last_.title = std::u16string(kHiddenTitle);
    else if (decision.fate == WindowFate::Keep && rules_.recordNoTitles)
        last_.title = std::u16string(kUntitledTitle);
    lastTitle_ = title;
    lastImagePath_ = imagePath;
    haveLast_ = true;
    return last_;
}

}  // namespace dwellmark::core
