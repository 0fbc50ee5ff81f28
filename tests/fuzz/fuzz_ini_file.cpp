// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as anyone may have left it, in any encoding: it parses, a key set from the
// input is written and reads back from the disk as written, and settings it did not touch read
// as before.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/ini_file.h"
#include "fuzz_support.h"

using namespace dwellmark;

namespace {

constexpr std::u16string_view kSections[] = {u"MainSettings", u"Points", u"mainsettings", u"X"};
constexpr std::u16string_view kKeys[] = {u"SortBy",    u"MinuteToPlay", u"TotalPoints",
                                         u"StartTime", u"sortby",       u"New"};

// A value the file can hold as it is: no line break, no blanks or quotes around it, not over
// the length a read gives back.
std::u16string valueFrom(std::string_view bytes)
{
    std::u16string value;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x21 && u < 0x7F && u != '"' && u != '\'')
            value.push_back(u);
        else if (u >= 0x80)
            value.push_back(static_cast<char16_t>(0x100 + u));
        else if (!value.empty())
            value.push_back(u' ');
    }
    while (!value.empty() && value.back() == u' ') value.pop_back();
    if (value.size() > core::kIniMaxValueLength) value.resize(core::kIniMaxValueLength);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::u16string_view section = kSections[data[0] % std::size(kSections)];
    const std::u16string_view key = kKeys[data[1] % std::size(kKeys)];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    // The file is the input up to the first "|=|", the value what follows it.
    const std::size_t split = rest.find("|=|");
    const std::string_view content = rest.substr(0, split);
    const std::u16string value =
        valueFrom(split == std::string_view::npos ? std::string_view() : rest.substr(split + 3));

    const std::string path = fuzz::ScratchPath("dwellmark.ini");
    fuzz::WriteScratch(path, content);
    core::IniFile before(path);
    // Only half a UTF-16 code unit at the end is not kept as it was: it becomes U+FFFD.
    FUZZ_CHECK(before.bytes() == content ||
               (content.starts_with("\xFF\xFE") && content.size() % 2 != 0));

    // Every other setting, as read before the write.
    std::optional<std::u16string> others[std::size(kSections)][std::size(kKeys)];
    for (std::size_t s = 0; s < std::size(kSections); ++s) {
        for (std::size_t k = 0; k < std::size(kKeys); ++k) {
            others[s][k] = before.readString(kSections[s], kKeys[k]);
        }
    }

    core::IniFile file(path);
    try {
        file.writeString(section, key, value);
    } catch (const core::IniWriteError&) {
        std::abort();  // a scratch file can always be written
    }
    const core::IniFile after(path);
    FUZZ_CHECK(after.bytes() == file.bytes());
    FUZZ_CHECK(after.readString(section, key) == value);
    const auto same = [](std::u16string_view a, std::u16string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
            if (fold(a[i]) != fold(b[i])) return false;
        }
        return true;
    };
    for (std::size_t s = 0; s < std::size(kSections); ++s) {
        for (std::size_t k = 0; k < std::size(kKeys); ++k) {
            if (same(kSections[s], section) && same(kKeys[k], key)) continue;
            FUZZ_CHECK(after.readString(kSections[s], kKeys[k]) == others[s][k]);
        }
    }
    return 0;
}
