// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/categories/categories.h"

#include <utility>

#include "core/point_scoring.h"

namespace dwellmark::core {

namespace {

// A path longer than this is no name anyone typed.
constexpr std::size_t kLongestCategoryPath = 400;

bool blankOrControl(char16_t c)
{
    return c <= u' ' || (c >= 0x7F && c < 0xA0);
}

std::u16string_view trimmed(std::u16string_view text)
{
    while (!text.empty() && blankOrControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && blankOrControl(text.back())) text.remove_suffix(1);
    return text;
}

std::u16string_view fieldName(ConditionField field)
{
    switch (field) {
        case ConditionField::Program:
            return u"program";
        case ConditionField::Key:
            return u"window key";
        case ConditionField::Title:
            break;
    }
    return u"title";
}

}  // namespace

std::u16string NormalizeCategoryPath(std::u16string_view path)
{
    std::u16string out;
    while (!path.empty()) {
        const std::size_t slash = path.find(u'/');
        const std::u16string_view part = trimmed(path.substr(0, slash));
        if (!part.empty()) {
            if (!out.empty()) out += u'/';
            out += part;
        }
        if (slash == std::u16string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return out;
}

std::optional<std::u16string> CategoryPathProblem(std::u16string_view path)
{
    if (path.empty()) return u"A category needs a name.";
    if (path.size() > kLongestCategoryPath) return u"A category's name may be 400 characters long.";
    if (CategoryPathWithin(path, kUncategorised))
        return u"\"Uncategorised\" is the time no category took; choose another name.";
    return std::nullopt;
}

bool CategoryPathWithin(std::u16string_view path, std::u16string_view ancestor)
{
    if (!path.starts_with(ancestor)) return false;
    return path.size() == ancestor.size() || path[ancestor.size()] == u'/';
}

WindowParts SplitWindowKey(std::u16string_view windowKey, std::u16string_view applicationKey)
{
    constexpr std::u16string_view kSeparator = u" | ";
    // The longest program name that both keys agree on; a title holding " | " only makes
    // more places to try.
    for (std::size_t at = windowKey.find(kSeparator); at != std::u16string_view::npos;
         at = windowKey.find(kSeparator, at + 1)) {
        const std::u16string_view program = windowKey.substr(at + kSeparator.size());
        if (applicationKey.size() > program.size() && applicationKey.starts_with(program) &&
            applicationKey[program.size()] == u' ')
            return {windowKey.substr(0, at), program};
    }
    // Keys that disagree (written by hand): the last separator ends the title.
    const std::size_t last = windowKey.rfind(kSeparator);
    if (last == std::u16string_view::npos) return {windowKey, {}};
    return {windowKey.substr(0, last), windowKey.substr(last + kSeparator.size())};
}

Categorizer::Categorizer(std::vector<Category> categories) : categories_(std::move(categories)) {}

bool Categorizer::matches(const CategoryCondition& condition, const WindowParts& parts,
                          std::u16string_view windowKey)
{
    std::u16string_view subject = windowKey;
    if (condition.field == ConditionField::Title) subject = parts.title;
    if (condition.field == ConditionField::Program) subject = parts.program;
    if (condition.kind == RuleKind::Plain) {
        return !condition.pattern.empty() &&
               subject.find(condition.pattern) != std::u16string_view::npos;
    }
    const RegexResult result = matcher_.test(condition.pattern, subject);
    if (result.firstReport) problems_.push_back(RegexProblemText(condition.pattern, result));
    return result.matched();
}

CategoryMatch Categorizer::match(std::u16string_view windowKey, std::u16string_view applicationKey)
{
    const WindowParts parts = SplitWindowKey(windowKey, applicationKey);
    for (std::size_t c = 0; c < categories_.size(); ++c) {
        const std::vector<CategoryCondition>& conditions = categories_[c].conditions;
        for (std::size_t k = 0; k < conditions.size(); ++k) {
            if (matches(conditions[k], parts, windowKey))
                return {static_cast<int>(c), static_cast<int>(k)};
        }
    }
    return {};
}

std::u16string WhyHereText(const std::vector<Category>& categories, CategoryMatch match)
{
    if (!match.categorised() || static_cast<std::size_t>(match.category) >= categories.size())
        return std::u16string(kUncategorised) + u": no category's condition matches";
    const Category& category = categories[static_cast<std::size_t>(match.category)];
    std::u16string text = category.path;
    if (match.condition < 0 ||
        static_cast<std::size_t>(match.condition) >= category.conditions.size())
        return text;
    const CategoryCondition& condition =
        category.conditions[static_cast<std::size_t>(match.condition)];
    text += u": the ";
    text += fieldName(condition.field);
    if (condition.kind == RuleKind::Plain) {
        text += u" contains \"";
        text += condition.pattern;
        text += u'"';
    } else {
        text += u" matches ";
        text += condition.pattern;
    }
    return text;
}

}  // namespace dwellmark::core
