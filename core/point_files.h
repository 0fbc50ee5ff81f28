// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "core/keyed_map.h"
#include "core/text_collation.h"
#include "core/text_file.h"

namespace dwellmark::core {

// temppointwindows.txt: two lines per window, its key and its point seconds, in order of
// decreasing point seconds, in the ANSI code page. Replaces the file as a whole; throws
// FileError.
void SavePointWindowsToFile(const CountMap& points, const std::string& path);
// Empties `points`, then fills it from the file. A value line that does not parse gives 0;
// an odd last line is dropped; a key that comes again replaces its earlier value. Throws
// FileError (the map is then empty).
void LoadPointWindowsFromFile(CountMap& points, const std::string& path);
// The lines SavePointWindowsToFile writes.
std::vector<std::u16string> PointWindowLines(const CountMap& points);

// windowpoints.txt as the rule list holds it: every line an entry (empty lines too), and the
// encoding the file was read in, which the next save writes again.
struct RuleListFile {
    std::vector<std::u16string> entries;  // in rule-list order
    TextEncoding encoding = TextEncoding::Ansi;
};

// Reads the rule file and puts its lines into rule-list order. Throws FileError.
RuleListFile ReadRuleListFile(const std::string& path, const TextCollation& collation);
// Writes every entry followed by CR LF in `encoding`, with its byte-order mark; no entries give
// a file of zero bytes. Replaces the file as a whole; throws FileError.
void WriteRuleListFile(const std::vector<std::u16string>& entries, const std::string& path,
                       TextEncoding encoding);

}  // namespace dwellmark::core
