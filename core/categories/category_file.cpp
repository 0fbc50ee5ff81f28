// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/categories/category_file.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "core/journal/journal_line.h"
#include "core/text.h"
#include "core/text_file.h"

namespace dwellmark::core {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "Dwellmark categories ";
constexpr std::int32_t kMinutesPerDay = 24 * 60;

std::string utf8Path(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

std::optional<int> wholeNumber(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        text.front() == '-' || text.front() == '+')
        return std::nullopt;
    return value;
}

void appendField(std::string& out, std::u16string_view text)
{
    out.push_back('\t');
    AppendJournalEscaped(out, text);
}

std::string_view fieldWord(ConditionField field)
{
    switch (field) {
        case ConditionField::Program:
            return "program";
        case ConditionField::Key:
            return "key";
        case ConditionField::Title:
            break;
    }
    return "title";
}

std::string_view targetWord(GoalTarget target)
{
    switch (target) {
        case GoalTarget::Economized:
            return "economized";
        case GoalTarget::Wasted:
            return "wasted";
        case GoalTarget::Category:
            break;
    }
    return "category";
}

// Reads one record into `set`; the problem when it cannot.
std::optional<std::string> readRecord(const std::vector<std::string_view>& fields, CategorySet& set,
                                      std::size_t& conditions)
{
    const std::string_view kind = fields[0];
    if (kind == "category") {
        if (fields.size() != 2) return "a category has one field, its name";
        const std::optional<std::u16string> path = UnescapeJournalField(fields[1]);
        if (!path) return "the category's name holds an unknown escape";
        const std::u16string normal = NormalizeCategoryPath(*path);
        if (const auto problem = CategoryPathProblem(normal)) return toUtf8(*problem);
        if (set.categories.size() >= kMaxCategories) return "more categories than Dwellmark keeps";
        set.categories.push_back({normal, {}});
        return std::nullopt;
    }
    if (kind == "condition") {
        if (set.categories.empty()) return "a condition before any category";
        if (fields.size() != 4) return "a condition has three fields";
        CategoryCondition condition;
        if (fields[1] == "title")
            condition.field = ConditionField::Title;
        else if (fields[1] == "program")
            condition.field = ConditionField::Program;
        else if (fields[1] == "key")
            condition.field = ConditionField::Key;
        else
            return "a condition on an unknown part of the window";
        if (fields[2] == "text")
            condition.kind = RuleKind::Plain;
        else if (fields[2] == "regex")
            condition.kind = RuleKind::Regex;
        else
            return "a condition of an unknown kind";
        const std::optional<std::u16string> pattern = UnescapeJournalField(fields[3]);
        if (!pattern) return "the condition's text holds an unknown escape";
        if (pattern->empty() || pattern->size() > kLongestPattern)
            return "a condition's text is empty or too long";
        if (++conditions > kMaxConditions) return "more conditions than Dwellmark keeps";
        condition.pattern = *pattern;
        set.categories.back().conditions.push_back(std::move(condition));
        return std::nullopt;
    }
    if (kind == "goal") {
        if (fields.size() != 6) return "a goal has five fields";
        Goal goal;
        if (fields[1] == "at-least")
            goal.direction = GoalDirection::AtLeast;
        else if (fields[1] == "at-most")
            goal.direction = GoalDirection::AtMost;
        else
            return "a goal is at-least or at-most";
        if (fields[2] == "day")
            goal.span = GoalSpan::Day;
        else if (fields[2] == "week")
            goal.span = GoalSpan::Week;
        else
            return "a goal counts a day or a week";
        if (fields[3] == "category")
            goal.target = GoalTarget::Category;
        else if (fields[3] == "economized")
            goal.target = GoalTarget::Economized;
        else if (fields[3] == "wasted")
            goal.target = GoalTarget::Wasted;
        else
            return "a goal counts a category, economized or wasted time";
        const std::optional<std::u16string> path = UnescapeJournalField(fields[4]);
        if (!path) return "the goal's category holds an unknown escape";
        if (goal.target == GoalTarget::Category) {
            goal.category = NormalizeCategoryPath(*path);
            if (goal.category.empty()) return "a goal on a category names none";
        } else if (!path->empty()) {
            return "a goal on economized or wasted time names no category";
        }
        const std::optional<int> minutes = wholeNumber(fields[5]);
        const int most = goal.span == GoalSpan::Day ? kMinutesPerDay : 7 * kMinutesPerDay;
        if (!minutes || *minutes < 1 || *minutes > most)
            return "a goal's minutes lie between 1 and a day's or a week's";
        goal.minutes = *minutes;
        if (set.goals.size() >= kMaxGoals) return "more goals than Dwellmark keeps";
        set.goals.push_back(std::move(goal));
        return std::nullopt;
    }
    return "a record of an unknown kind";
}

bool isConflictCopy(std::string_view name)
{
    if (name == kCategoryFileName || !name.starts_with("categories") || !name.ends_with(".txt"))
        return false;
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower.find("conflict") != std::string::npos;
}

}  // namespace

std::string FormatCategoryFile(const CategorySet& set)
{
    std::string out(kHeader);
    out += std::to_string(kCategoryFileVersion);
    out += '\n';
    for (const Category& category : set.categories) {
        out += "category";
        appendField(out, category.path);
        out += '\n';
        for (const CategoryCondition& condition : category.conditions) {
            out += "condition\t";
            out += fieldWord(condition.field);
            out += condition.kind == RuleKind::Regex ? "\tregex" : "\ttext";
            appendField(out, condition.pattern);
            out += '\n';
        }
    }
    for (const Goal& goal : set.goals) {
        out += goal.direction == GoalDirection::AtLeast ? "goal\tat-least" : "goal\tat-most";
        out += goal.span == GoalSpan::Day ? "\tday\t" : "\tweek\t";
        out += targetWord(goal.target);
        appendField(out, goal.target == GoalTarget::Category ? goal.category : u"");
        out += '\t';
        out += std::to_string(goal.minutes);
        out += '\n';
    }
    return out;
}

CategoryFileParse ParseCategoryFile(std::string_view bytes)
{
    if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
    CategoryFileParse parse;
    CategorySet set;
    std::size_t conditions = 0;
    std::size_t number = 0;
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        std::string_view line = bytes.substr(0, lf);
        bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        ++number;
        if (number == 1) {
            const std::optional<int> version =
                line.starts_with(kHeader) ? wholeNumber(line.substr(kHeader.size())) : std::nullopt;
            if (!version || *version < 1) {
                parse.problem = "it is no categories file of Dwellmark";
                return parse;
            }
            if (*version > kCategoryFileVersion) {
                parse.problem = "a later Dwellmark wrote it (format " + std::to_string(*version) +
                                "; this one reads format " + std::to_string(kCategoryFileVersion) +
                                ")";
                return parse;
            }
            continue;
        }
        if (line.empty()) continue;
        if (const auto problem = readRecord(splitFields(line), set, conditions)) {
            parse.problem = "line " + std::to_string(number) + ": " + *problem;
            return parse;
        }
    }
    if (number == 0) {
        parse.problem = "it is empty";
        return parse;
    }
    parse.set = std::move(set);
    return parse;
}

std::vector<std::string> CategoryConflictCopies(const fs::path& journalFolder)
{
    std::vector<std::string> copies;
    std::error_code error;
    fs::directory_iterator it(journalFolder, error);
    if (error) return copies;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        std::error_code kindError;
        if (!it->is_regular_file(kindError)) continue;
        std::string name = utf8Path(it->path().filename());
        if (isConflictCopy(name)) copies.push_back(std::move(name));
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

std::string ConflictCopiesText(const std::vector<std::string>& copies)
{
    if (copies.empty()) return {};
    std::string names;
    for (const std::string& name : copies) names += (names.empty() ? "" : ", ") + name;
    return "Two machines changed the categories at once; the sync tool kept the other version "
           "as " +
           names + " in the journal folder. Dwellmark uses " + std::string(kCategoryFileName) +
           "; bring over what you want from the copy, then delete it.";
}

CategoryFileState LoadCategoryFile(const fs::path& journalFolder)
{
    CategoryFileState state;
    state.conflictCopies = CategoryConflictCopies(journalFolder);
    const fs::path path = journalFolder / kCategoryFileName;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || status.type() == fs::file_type::not_found) return state;
    state.exists = true;
    const std::string name = utf8Path(path);
    // A link could lead anywhere outside the folder the sync tool fills.
    if (status.type() != fs::file_type::regular) {
        state.refusal = "The categories file " + name + " is no plain file; it is left as it is.";
        return state;
    }
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size > kMaxCategoryFileBytes) {
        state.refusal = "The categories file " + name +
                        " is larger than any Dwellmark writes; it is left as it is.";
        return state;
    }
    std::string bytes;
    try {
        bytes = ReadFileBytes(name);
    } catch (const FileError& failure) {
        state.refusal = failure.what();
        return state;
    }
    if (bytes.size() > kMaxCategoryFileBytes) {
        state.refusal = "The categories file " + name +
                        " is larger than any Dwellmark writes; it is left as it is.";
        return state;
    }
    CategoryFileParse parse = ParseCategoryFile(bytes);
    if (!parse.set) {
        state.refusal = "Cannot use the categories file " + name + ": " + parse.problem +
                        ". It is left as it is.";
        return state;
    }
    state.set = std::move(*parse.set);
    return state;
}

void SaveCategoryFile(const fs::path& journalFolder, const CategorySet& set)
{
    const CategoryFileState current = LoadCategoryFile(journalFolder);
    if (!current.refusal.empty()) throw CategoryFileError(current.refusal);
    std::error_code error;
    fs::create_directories(journalFolder, error);
    if (error) {
        throw CategoryFileError("Cannot make the journal folder " + utf8Path(journalFolder) + ": " +
                                error.message());
    }
    try {
        WriteFileAtomically(utf8Path(journalFolder / kCategoryFileName), FormatCategoryFile(set));
    } catch (const FileError& failure) {
        throw CategoryFileError(failure.what());
    }
}

}  // namespace dwellmark::core
