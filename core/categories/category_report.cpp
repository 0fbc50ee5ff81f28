// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/categories/category_report.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "core/text.h"

namespace dwellmark::core {

namespace {

struct TreeNode {
    std::u16string path;
    int parent = -1;
    std::vector<int> children;
    CategoryNode totals;
};

// Finds or adds the node of `path` and of every category above it.
int nodeOf(std::u16string_view path, std::vector<TreeNode>& tree,
           std::map<std::u16string, int, std::less<>>& byPath, std::vector<int>& roots)
{
    if (const auto found = byPath.find(path); found != byPath.end()) return found->second;
    const std::size_t slash = path.rfind(u'/');
    const int parent = slash == std::u16string_view::npos
                           ? -1
                           : nodeOf(path.substr(0, slash), tree, byPath, roots);
    const int index = static_cast<int>(tree.size());
    TreeNode node;
    node.path = std::u16string(path);
    node.parent = parent;
    node.totals.path = toUtf8(path);
    node.totals.name = toUtf8(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
    tree.push_back(std::move(node));
    if (parent < 0)
        roots.push_back(index);
    else
        tree[static_cast<std::size_t>(parent)].children.push_back(index);
    byPath.emplace(std::u16string(path), index);
    return index;
}

}  // namespace

CategoryBreakdown CategorizeReport(const DayReport& report, const std::vector<Category>& categories)
{
    std::vector<TreeNode> tree;
    std::map<std::u16string, int, std::less<>> byPath;
    std::vector<int> roots;
    std::vector<int> nodeOfCategory;
    for (const Category& category : categories)
        nodeOfCategory.push_back(nodeOf(category.path, tree, byPath, roots));
    const int uncategorised = static_cast<int>(tree.size());
    {
        TreeNode node;
        node.path = std::u16string(kUncategorised);
        node.totals.path = toUtf8(kUncategorised);
        node.totals.name = node.totals.path;
        node.totals.uncategorised = true;
        tree.push_back(std::move(node));
    }

    // Each window is matched once, however many days and machines it turns up on.
    Categorizer categorizer(categories);
    std::unordered_map<std::uint64_t, int> nodeOfWindow;
    std::vector<int> rowTreeNode(report.rows.size());
    for (std::size_t r = 0; r < report.rows.size(); ++r) {
        const ReportRow& row = report.rows[r];
        const std::uint64_t key = (std::uint64_t{row.window} << 32) | row.application;
        auto [it, added] = nodeOfWindow.try_emplace(key, uncategorised);
        if (added) {
            const CategoryMatch match =
                categorizer.match(fromUtf8(report.windows[row.window]),
                                  fromUtf8(report.applications[row.application]));
            if (match.categorised())
                it->second = nodeOfCategory[static_cast<std::size_t>(match.category)];
        }
        rowTreeNode[r] = it->second;
        CategoryNode& own = tree[static_cast<std::size_t>(it->second)].totals;
        own.ownSamples += row.samples;
        for (int n = it->second; n >= 0; n = tree[static_cast<std::size_t>(n)].parent) {
            CategoryNode& totals = tree[static_cast<std::size_t>(n)].totals;
            totals.samples += row.samples;
            totals.economizedSamples += row.economizedSamples;
            totals.wastedSamples += row.wastedSamples;
        }
    }

    CategoryBreakdown breakdown;
    for (const std::u16string& problem : categorizer.problems())
        breakdown.problems.push_back(toUtf8(problem));
    std::vector<std::uint32_t> finalIndex(tree.size(), 0);
    const auto mostFirst = [&tree](int a, int b) {
        const CategoryNode& x = tree[static_cast<std::size_t>(a)].totals;
        const CategoryNode& y = tree[static_cast<std::size_t>(b)].totals;
        if (x.samples != y.samples) return x.samples > y.samples;
        return tree[static_cast<std::size_t>(a)].path < tree[static_cast<std::size_t>(b)].path;
    };
    const auto place = [&](auto& self, int index, int parent, int depth) -> void {
        TreeNode& node = tree[static_cast<std::size_t>(index)];
        if (node.totals.samples == 0) return;
        finalIndex[static_cast<std::size_t>(index)] =
            static_cast<std::uint32_t>(breakdown.nodes.size());
        node.totals.parent = parent;
        node.totals.depth = depth;
        const int placed = static_cast<int>(breakdown.nodes.size());
        breakdown.nodes.push_back(node.totals);
        if (parent < 0) breakdown.roots.push_back(static_cast<std::uint32_t>(placed));
        std::sort(node.children.begin(), node.children.end(), mostFirst);
        for (const int child : node.children) self(self, child, placed, depth + 1);
    };
    std::sort(roots.begin(), roots.end(), mostFirst);
    for (const int root : roots) place(place, root, -1, 0);
    place(place, uncategorised, -1, 0);

    breakdown.rowNode.reserve(report.rows.size());
    for (const int node : rowTreeNode)
        breakdown.rowNode.push_back(finalIndex[static_cast<std::size_t>(node)]);

    std::vector<int> rootOfNode(breakdown.nodes.size(), -1);
    for (std::size_t n = 0; n < breakdown.nodes.size(); ++n) {
        const int parent = breakdown.nodes[n].parent;
        rootOfNode[n] =
            parent < 0 ? static_cast<int>(n) : rootOfNode[static_cast<std::size_t>(parent)];
    }
    std::vector<int> rootSlot(breakdown.nodes.size(), -1);
    for (std::size_t i = 0; i < breakdown.roots.size(); ++i)
        rootSlot[breakdown.roots[i]] = static_cast<int>(i);
    breakdown.rootSamplesByDay.assign(breakdown.roots.size(),
                                      std::vector<std::int64_t>(report.days.size(), 0));
    for (std::size_t r = 0; r < report.rows.size(); ++r) {
        const int root = rootOfNode[breakdown.rowNode[r]];
        const int slot = rootSlot[static_cast<std::size_t>(root)];
        breakdown.rootSamplesByDay[static_cast<std::size_t>(slot)]
                                  [static_cast<std::size_t>(report.rows[r].day)] +=
            report.rows[r].samples;
    }
    return breakdown;
}

}  // namespace dwellmark::core
