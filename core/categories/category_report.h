// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/categories/categories.h"
#include "core/days/day_report.h"

namespace dwellmark::core {

// A category of a report with what it took, those under it included.
struct CategoryNode {
    std::string path;  // UTF-8: "Work/Mail"; "Uncategorised" for what no category took
    std::string name;  // its last part: "Mail"
    int depth = 0;     // 0 for the top of the tree
    int parent = -1;   // index into CategoryBreakdown::nodes
    bool uncategorised = false;
    std::int64_t samples = 0;     // its own and those of the categories under it
    std::int64_t ownSamples = 0;  // taken by its own conditions
    std::int64_t economizedSamples = 0;
    std::int64_t wastedSamples = 0;
};

// The report's samples by category. The categories are applied as the report is read, so
// a changed category changes every day already kept.
struct CategoryBreakdown {
    // The tree depth first, each category followed by those under it; brothers most samples
    // first, then by name; "Uncategorised" last. Only categories that took samples.
    std::vector<CategoryNode> nodes;
    // For each of the report's rows, the node that took it.
    std::vector<std::uint32_t> rowNode;
    // The top of the tree (indices into nodes) and their samples day by day: [root][day].
    std::vector<std::uint32_t> roots;
    std::vector<std::vector<std::int64_t>> rootSamplesByDay;
    // Regular expressions that matched nothing because they do not compile or gave up, one
    // line each.
    std::vector<std::string> problems;
};

// Puts every window of `report` in the first of `categories` that matches it.
CategoryBreakdown CategorizeReport(const DayReport& report,
                                   const std::vector<Category>& categories);

}  // namespace dwellmark::core
