// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/point_files.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/integer_text.h"
#include "core/point_rule.h"
#include "core/text.h"

namespace dwellmark::core {

std::vector<std::u16string> PointWindowLines(const CountMap& points)
{
    // The keys are copied: the map lends them only for the length of one call.
    std::vector<std::pair<std::u16string, std::int32_t>> records;
    records.reserve(points.size());
    points.forEach(
        [&](const std::u16string& key, std::int32_t value) { records.emplace_back(key, value); });
    // Ascending and stable, then walked backwards: decreasing values, as the history files.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<std::u16string> lines;
    lines.reserve(records.size() * 2);
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        lines.push_back(std::move(it->first));
        lines.push_back(decimal(it->second));
    }
    return lines;
}

void SavePointWindowsToFile(const CountMap& points, const std::string& path)
{
    WriteFileAtomically(path, EncodeLines(PointWindowLines(points), TextEncoding::Ansi));
}

void LoadPointWindowsFromFile(CountMap& points, const std::string& path)
{
    points.clear();
    const std::vector<std::u16string> lines = ReadTextLines(path);
    points.reserve(lines.size() / 2);
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        points.set(lines[i], ParseIntegerText(lines[i + 1]).value_or(0));
    }
}

RuleListFile ReadRuleListFile(const std::string& path, const TextCollation& collation)
{
    RuleListFile file;
    file.entries = SortRuleEntries(ReadTextLines(path, &file.encoding), collation);
    return file;
}

void WriteRuleListFile(const std::vector<std::u16string>& entries, const std::string& path,
                       TextEncoding encoding)
{
    WriteFileAtomically(path, EncodeLines(entries, encoding));
}

}  // namespace dwellmark::core
