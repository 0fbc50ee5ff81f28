// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/proc_executable.h"

#include <QFile>
#include <QString>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace dwellmark::platform::procfs {

namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";

std::string withoutDeletedSuffix(std::string path)
{
    if (!path.ends_with(kDeletedSuffix)) return path;
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::path(path), error)) return path;
    path.resize(path.size() - kDeletedSuffix.size());
    return path;
}

}  // namespace

std::u16string executablePathOfProcess(uint32_t pid)
{
    if (pid == 0) return {};
    std::error_code error;
    const std::filesystem::path link = "/proc/" + std::to_string(pid) + "/exe";
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    // Anything but an absolute path is no program path.
    if (error || target.empty() || !target.is_absolute()) return {};
    const std::string path = withoutDeletedSuffix(target.native());
    // File names are bytes; QFile::decodeName reads them the way the rest of the program does.
    return QFile::decodeName(QByteArray::fromStdString(path)).toStdU16String();
}

}  // namespace dwellmark::platform::procfs
