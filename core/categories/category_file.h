// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/categories/categories.h"

namespace dwellmark::core {

// The categories and goals live in the journal folder, so that every machine of a synced
// folder uses the same ones. The file is UTF-8 text, one record a line, its fields separated
// by tabs and escaped as the journal's keys are:
//
//   Dwellmark categories 1
//   category <TAB> Work/Mail
//   condition <TAB> title|program|key <TAB> text|regex <TAB> pattern
//   goal <TAB> at-least|at-most <TAB> day|week <TAB> category|economized|wasted <TAB> path <TAB>
//   minutes
//
// Conditions belong to the category above them. A later version that adds records writes a
// higher number in the first line; a file this one cannot read whole is refused and never
// written over, so that nothing another version set is lost.
inline constexpr std::string_view kCategoryFileName = "categories.txt";
inline constexpr int kCategoryFileVersion = 1;
// A file larger than this holds no categories anyone made by hand.
inline constexpr std::uintmax_t kMaxCategoryFileBytes = std::uintmax_t{4} << 20;
inline constexpr std::size_t kMaxCategories = 2000;
inline constexpr std::size_t kMaxConditions = 20000;
inline constexpr std::size_t kMaxGoals = 500;
inline constexpr std::size_t kLongestPattern = 4096;

// The set as the file holds it.
std::string FormatCategoryFile(const CategorySet& set);
// The set in `bytes`, or why it cannot be read: "line 3: ..." or a later version's number.
struct CategoryFileParse {
    std::optional<CategorySet> set;
    std::string problem;
};
CategoryFileParse ParseCategoryFile(std::string_view bytes);

// What the journal folder holds.
struct CategoryFileState {
    CategorySet set;  // empty when there is no file, or it was refused
    bool exists = false;
    // Why the file was refused (one line for the user), empty when it was read. A refused
    // file is never written over.
    std::string refusal;
    // Copies a sync tool kept aside after two machines changed the file at once
    // ("categories.sync-conflict-….txt", "categories (conflicted copy ….txt"), by name.
    std::vector<std::string> conflictCopies;
};
CategoryFileState LoadCategoryFile(const std::filesystem::path& journalFolder);

// The copies of the categories file a sync tool kept aside, sorted by name.
std::vector<std::string> CategoryConflictCopies(const std::filesystem::path& journalFolder);

// One line for the user about the conflict copies, empty when there are none.
std::string ConflictCopiesText(const std::vector<std::string>& copies);

// A categories file that cannot be written: what() is one line for the user.
class CategoryFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes `set` atomically into the journal folder (made when missing). Refuses, with
// CategoryFileError, to write over a file that cannot be read, and throws it too when the
// file cannot be written.
void SaveCategoryFile(const std::filesystem::path& journalFolder, const CategorySet& set);

}  // namespace dwellmark::core
