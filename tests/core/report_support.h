// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers of the report tests: journal day files written by hand, and counting what a
// report holds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// Appends `bytes` to the file at `path`, making its folders first.
inline void appendFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

// How often `what` stands in `text`, overlapping ones counted.
inline std::size_t occurrences(const std::string& text, std::string_view what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
