// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "core/keyed_map.h"

namespace dwellmark::core {

// The history files (windows.txt, applications.txt) carry a counts map and its last-access
// map from run to run: records of three lines (key, samples in decimal, last-access text,
// empty when the key has none), most samples first, every line ended by CR LF, in the ANSI
// code page without a byte-order mark; only a file whose first key starts with U+FEFF gets
// the UTF-8 mark, which the loader drops, so that the key's own U+FEFF survives. An empty
// counts map is a zero-byte file.

// Writes the file anew (atomically: the old file stays whole if the write fails). A key
// that stands only in `lastAccess` is not written. A CR or LF inside a key or text is
// written as a blank so that every record stays three lines. Throws FileError, whose text
// names the file and the system's reason.
void SaveToFile(const CountMap& counts, const TextMap& lastAccess, const std::string& path);

// What LoadFromFile found.
struct HistoryLoadResult {
    // The file's number of lines is not a multiple of three: both maps are left empty.
    bool invalid = false;
    // Where the invalid file was moved so that no later save can overwrite it; empty when it
    // could not be moved.
    std::string keptAs;
    // "Invalid file" and where the file was kept, for a message box with an OK button;
    // empty when the file was valid.
    std::u16string message;
};

// Empties both maps, then fills them from the file: byte-order marks (UTF-8, UTF-16 LE/BE)
// are honoured, other files are read in the ANSI code page; lines end at CR LF, a lone CR or
// a lone LF. A count line that does not parse as integer text gives 1; a key that comes
// again takes the later record's values. A file of the wrong shape is moved aside (same
// folder, ".invalid-YYYYMMDD-HHMMSS" added) and reported in the result; the caller shows the
// message. Throws FileError when the file cannot be opened or read (the maps stay empty).
HistoryLoadResult LoadFromFile(CountMap& counts, TextMap& lastAccess, const std::string& path);

}  // namespace dwellmark::core
