// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/temporary_files.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "core/os/system.h"

namespace dwellmark::core {

namespace {

constexpr std::string_view kInfix = ".~tmp";

// The decimal number that is all of `text`, without sign or leading zero.
bool parseNumber(std::string_view text, long& value)
{
    if (text.empty() || (text.size() > 1 && text.front() == '0')) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The process id in `name` when it is a temporary name of one of `fileNames`.
bool temporaryOf(std::string_view name, const std::vector<std::string>& fileNames, long& pid)
{
    for (const std::string& target : fileNames) {
        if (name.size() <= target.size() + kInfix.size() || !name.starts_with(target)) continue;
        std::string_view rest = name.substr(target.size());
        if (!rest.starts_with(kInfix)) continue;
        rest.remove_prefix(kInfix.size());
        const auto dash = rest.find('-');
        long number = 0;
        if (dash == std::string_view::npos || !parseNumber(rest.substr(0, dash), pid) ||
            !parseNumber(rest.substr(dash + 1), number) || pid <= 0) {
            continue;
        }
        return true;
    }
    return false;
}

bool processRuns(long pid)
{
    return pid != os::CurrentProcessId() && os::ProcessRuns(pid);
}

}  // namespace

std::string TemporaryFileName(const std::string& path, long processId, unsigned number)
{
    return path + std::string(kInfix) + std::to_string(processId) + "-" + std::to_string(number);
}

std::vector<std::string> RemoveLeftoverTemporaryFiles(const std::string& folder,
                                                      const std::vector<std::string>& fileNames)
{
    std::vector<std::string> removed;
    std::vector<std::string> names;
    if (os::FileNamesIn(folder, names)) return removed;
    for (const std::string& name : names) {
        long pid = 0;
        if (!temporaryOf(name, fileNames, pid) || processRuns(pid)) continue;
        const std::string path = folder + name;
        if (!os::IsPlainFile(path)) continue;
        if (!os::RemoveFile(path)) removed.push_back(path);
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

}  // namespace dwellmark::core
