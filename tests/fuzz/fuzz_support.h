// SPDX-License-Identifier: GPL-3.0-or-later
// What every fuzz target shares: a scratch file for readers that take a path, and a check
// that stops the run with a message, so that libFuzzer keeps the input as a crash.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text.h"

namespace dwellmark::fuzz {

// A folder of this process, on a memory file system where there is one, so that each input
// costs no disk write; removed when the process ends.
inline const std::string& ScratchFolder()
{
    struct Folder {
        std::string path;
        Folder()
        {
            const char* tmp = std::getenv("TMPDIR");
            const std::string base =
                ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
            path = base + "/dwellmark-fuzz-XXXXXX";
            if (!::mkdtemp(path.data())) std::abort();
        }
        ~Folder() { (void)std::system(("rm -rf '" + path + "'").c_str()); }
    };
    static const Folder folder;
    return folder.path;
}

inline std::string ScratchPath(const char* name)
{
    return ScratchFolder() + "/" + name;
}

inline void WriteScratch(const std::string& path, std::string_view bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::abort();
    }
    std::fclose(file);
}

// True when `text` holds a surrogate without its partner, which the UTF-8 forms cannot carry
// (they write U+FFFD for it).
inline bool HasLoneSurrogate(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                ++i;
                continue;
            }
            return true;
        }
        if (c >= 0xDC00 && c <= 0xDFFF) return true;
    }
    return false;
}

[[noreturn]] inline void Failed(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
    std::abort();
}

}  // namespace dwellmark::fuzz

#define FUZZ_CHECK(condition) \
    ((condition) ? (void)0 : ::dwellmark::fuzz::Failed(#condition, __FILE__, __LINE__))
