// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/journal/journal_writer.h"

namespace dwellmark::core {

// Which data folder writes a machine's folder of the journal. Two data folders that use one
// machine name (two computers with the same host name, a copy of the program started from
// another folder) would otherwise both append to its day files, and every report would count
// their time twice. The machine's folder holds the file "owner.txt" naming the data folder
// that claimed it first; the data folder holds its own name in "journal-owner.txt", outside
// the journal, so that no sync tool carries it to another computer.

inline constexpr const char* kJournalOwnerFile = "owner.txt";
inline constexpr const char* kDataFolderOwnerFile = "journal-owner.txt";

// The machine's folder belongs to another data folder; what() says so for the user.
class JournalFolderTaken : public JournalRefused {
public:
    using JournalRefused::JournalRefused;
};

// The name of the data folder whose name file is `file`: 32 hex digits made at random the
// first time and kept there. Throws FileError when it cannot be read or made.
std::string DataFolderOwnerName(const std::filesystem::path& file);

// The owner named in `machineFolder`, nullopt when it names none (yet).
std::optional<std::string> JournalFolderOwner(const std::filesystem::path& machineFolder);

// Claims `machineFolder` (made when missing) for `owner` unless another owns it. Throws
// JournalFolderTaken when another does, JournalLinkRefused when the folder or its owner file
// is a link, FileError when the folder cannot be made or its owner file read or written.
void ClaimJournalFolder(const std::filesystem::path& machineFolder, const std::string& owner);

}  // namespace dwellmark::core
