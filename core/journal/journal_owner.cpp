// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/journal/journal_owner.h"

#include <random>
#include <system_error>

#include "core/os/system.h"
#include "core/text_file.h"

namespace dwellmark::core {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kOwnerLength = 32;

// The owner's name at the start of a file's bytes: its first line, when it is one.
std::optional<std::string> ownerIn(const std::string& bytes)
{
    const std::string name = bytes.substr(0, bytes.find_first_of("\r\n"));
    if (name.size() != kOwnerLength ||
        name.find_first_not_of("0123456789abcdef") != std::string::npos) {
        return std::nullopt;
    }
    return name;
}

std::string newOwnerName()
{
    std::random_device random;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name;
    while (name.size() < kOwnerLength) {
        const unsigned bits = random();
        for (int i = 0; i < 8 && name.size() < kOwnerLength; ++i)
            name.push_back(kHex[(bits >> (4 * i)) & 0xF]);
    }
    return name;
}

// Writes `name` into a new file at `path`; false when the name is taken.
bool createWith(const fs::path& path, const std::string& name)
{
    os::File file;
    std::error_code error = os::File::createNew(path.string(), file);
    if (error == std::errc::file_exists) return false;
    if (!error) error = file.writeAll(name + "\n");
    if (!error) error = file.flushToDisk();
    if (!error) error = file.close();
    if (error) {
        (void)os::RemoveFile(path.string());
        throw FileError("Cannot write file \"" + path.string() + "\". " + error.message());
    }
    return true;
}

std::optional<std::string> readOwner(const fs::path& file)
{
    if (os::IsLink(file.string())) {
        throw JournalLinkRefused("The journal follows no link and writes nothing through one: \"" +
                                 file.string() + "\".");
    }
    if (!FileExists(file.string())) return std::nullopt;
    return ownerIn(ReadFileBytes(file.string()));
}

}  // namespace

std::string DataFolderOwnerName(const fs::path& file)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (FileExists(file.string())) {
            if (std::optional<std::string> name = ownerIn(ReadFileBytes(file.string())))
                return *name;
            throw FileError("Cannot read file \"" + file.string() +
                            "\". It names no data folder: remove it, and a new name is made.");
        }
        const std::string name = newOwnerName();
        if (createWith(file, name)) return name;
        // Another start made it just now: its name holds.
    }
    throw FileError("Cannot write file \"" + file.string() + "\".");
}

std::optional<std::string> JournalFolderOwner(const fs::path& machineFolder)
{
    return readOwner(machineFolder / kJournalOwnerFile);
}

void ClaimJournalFolder(const fs::path& machineFolder, const std::string& owner)
{
    if (os::IsLink(machineFolder.string())) {
        throw JournalLinkRefused("The journal follows no link and writes nothing through one: \"" +
                                 machineFolder.string() + "\".");
    }
    std::error_code error;
    fs::create_directories(machineFolder, error);
    if (error)
        throw FileError("Cannot write file \"" + machineFolder.string() + "\". " + error.message());
    const fs::path file = machineFolder / kJournalOwnerFile;
    std::optional<std::string> current = readOwner(file);
    // A folder of an older version, or a new one: the first data folder to write claims it.
    if (!current && !FileExists(file.string()) && createWith(file, owner)) return;
    if (!current) current = readOwner(file);
    if (current == owner) return;
    throw JournalFolderTaken(
        "The journal folder \"" + machineFolder.string() +
        "\" belongs to another Dwellmark data folder that uses the same machine name; this "
        "one writes no journal there. Give one of them another name ([Days] Machine= in its "
        "settings file).");
}

}  // namespace dwellmark::core
