// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/point_rule.h"
#include "core/regex_matcher.h"

namespace dwellmark::core {

// The name of the time no category took.
inline constexpr std::u16string_view kUncategorised = u"Uncategorised";

// What part of a window a condition looks at: the title, the program's file name (as in the
// application key, "thunderbird" or "firefox.exe"), or the whole window key.
enum class ConditionField : std::uint8_t { Title, Program, Key };

// A condition matches as a point rule does: plain text anywhere in the field, letter case
// counting, or a regular expression through the same matcher.
struct CategoryCondition {
    ConditionField field = ConditionField::Title;
    RuleKind kind = RuleKind::Plain;
    std::u16string pattern;
    bool operator==(const CategoryCondition&) const = default;
};

// A category of the tree: "Work/Mail" lies under "Work", which need not have conditions of
// its own (nor be listed) to gather what its children took.
struct Category {
    std::u16string path;
    std::vector<CategoryCondition> conditions;
    bool operator==(const Category&) const = default;
};

enum class GoalDirection : std::uint8_t { AtLeast, AtMost };
enum class GoalSpan : std::uint8_t { Day, Week };
// What a goal counts: one category (with everything under it), or the economized or wasted
// time of the point rules.
enum class GoalTarget : std::uint8_t { Category, Economized, Wasted };

struct Goal {
    GoalDirection direction = GoalDirection::AtMost;
    GoalSpan span = GoalSpan::Day;
    GoalTarget target = GoalTarget::Category;
    std::u16string category;   // for GoalTarget::Category
    std::int32_t minutes = 0;  // 1 .. a week's minutes
    bool operator==(const Goal&) const = default;
};

// The categories in the order the user set (the first that matches a window takes it) and
// the goals.
struct CategorySet {
    std::vector<Category> categories;
    std::vector<Goal> goals;
    bool empty() const { return categories.empty() && goals.empty(); }
    bool operator==(const CategorySet&) const = default;
};

// `path` as it is kept: each part between slashes trimmed of blanks and control characters,
// empty parts dropped ("Work / Mail/" is "Work/Mail"). Empty when nothing is left.
std::u16string NormalizeCategoryPath(std::u16string_view path);
// Why `path` (normalized) cannot name a category, or nullopt: empty, "Uncategorised" (the
// time no category took), or too long.
std::optional<std::u16string> CategoryPathProblem(std::u16string_view path);
// Whether `path` is `ancestor` or lies under it.
bool CategoryPathWithin(std::u16string_view path, std::u16string_view ancestor);

// The title and the program's file name of a window. The window key is the title, " | " and
// the program's file name; the application key starts with that file name and a blank, which
// tells where the title ends even when the title or the file name holds " | " itself.
struct WindowParts {
    std::u16string_view title;
    std::u16string_view program;
};
WindowParts SplitWindowKey(std::u16string_view windowKey, std::u16string_view applicationKey);

// Which category and condition took a window; category -1 when none did.
struct CategoryMatch {
    int category = -1;
    int condition = -1;
    bool categorised() const { return category >= 0; }
    bool operator==(const CategoryMatch&) const = default;
};

// Matches windows against the categories, in their order, the first matching condition of
// the first matching category winning. A regular expression that does not compile, or gives
// up on its limits, matches nothing; each is noted once in problems().
class Categorizer {
public:
    explicit Categorizer(std::vector<Category> categories);

    CategoryMatch match(std::u16string_view windowKey, std::u16string_view applicationKey);

    // "Invalid regular expression: ..." for each pattern that failed so far, once each.
    const std::vector<std::u16string>& problems() const { return problems_; }

private:
    bool matches(const CategoryCondition& condition, const WindowParts& parts,
                 std::u16string_view windowKey);

    std::vector<Category> categories_;
    RegexMatcher matcher_;
    std::vector<std::u16string> problems_;
};

// The answer to "Why here?": "Work/Mail: the title contains "Inbox"", "Break/Video: the
// program matches ^vlc$", or "Uncategorised: no category's condition matches".
std::u16string WhyHereText(const std::vector<Category>& categories, CategoryMatch match);

}  // namespace dwellmark::core
