// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

// A fresh folder under the system's temporary folder (TMPDIR, or TEMP on Windows), removed
// with everything in it. Paths are UTF-8 strings, as the core takes them on every system.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto candidate = base / ("dwellmark-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) {
                std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::replace, error);
                path_ = utf8(candidate);
                return;
            }
            if (error) break;
        }
        throw std::runtime_error("cannot make a scratch folder in " + utf8(base));
    }
    ~ScratchFolder()
    {
        // Read-only files first become writable: Windows removes no read-only file.
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(native(path_), ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(native(path_), ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // The names in the folder, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(native(path_))) {
            found.push_back(utf8(entry.path().filename()));
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    static void write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(native(path), std::ios::binary) << bytes;
    }
    static std::string read(const std::string& path)
    {
        std::ifstream in(native(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Sets the permission bits, such as 0444; on Windows, bits without any write permission
    // set the read-only attribute and others clear it.
    static void setPermissions(const std::string& path, unsigned bits)
    {
        std::filesystem::permissions(native(path), static_cast<std::filesystem::perms>(bits),
                                     std::filesystem::perm_options::replace);
    }

    // A UTF-8 path as the system's (wide on Windows), and back.
    static std::filesystem::path native(const std::string& path)
    {
        return std::filesystem::path(std::u8string(path.begin(), path.end()));
    }
    static std::string utf8(const std::filesystem::path& path)
    {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }

private:
    std::string path_;
};
