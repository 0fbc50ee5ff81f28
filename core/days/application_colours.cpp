// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/days/application_colours.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace dwellmark::core {

namespace {

// Relative luminance about 0.21 each: 4:1 against white, 4.6:1 against #121212.
constexpr std::array<ChartColour, 10> kPalette{{
    {0x2f, 0x81, 0xd3},  // blue
    {0xbd, 0x69, 0x15},  // orange
    {0xa0, 0x64, 0xcb},  // purple
    {0x19, 0x8c, 0x8c},  // teal
    {0x92, 0x7e, 0x15},  // olive
    {0xcb, 0x4b, 0xb5},  // magenta
    {0x6c, 0x75, 0xda},  // indigo
    {0x58, 0x8c, 0x23},  // leaf
    {0xd9, 0x4a, 0x7a},  // rose
    {0xb7, 0x6b, 0x45},  // brown
}};

std::size_t homeSlot(std::string_view key)
{
    // FNV-1a: the same number for the same bytes on every system and in every run.
    std::uint32_t hash = 2166136261u;
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash % kPalette.size();
}

}  // namespace

std::span<const ChartColour> ApplicationPalette()
{
    return kPalette;
}

std::string ColourHex(ChartColour colour)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "#";
    for (const std::uint8_t channel : {colour.red, colour.green, colour.blue}) {
        text.push_back(kHex[channel >> 4]);
        text.push_back(kHex[channel & 0xF]);
    }
    return text;
}

std::vector<std::size_t> ApplicationColourSlots(
    const std::vector<std::pair<std::string_view, std::int64_t>>& applications)
{
    std::vector<std::size_t> order(applications.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (applications[a].second != applications[b].second)
            return applications[a].second > applications[b].second;
        return applications[a].first < applications[b].first;
    });
    std::vector<std::size_t> slots(applications.size());
    std::array<bool, kPalette.size()> taken{};
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const std::size_t home = homeSlot(applications[order[rank]].first);
        std::size_t slot = home;
        if (rank < kPalette.size()) {
            while (taken[slot]) slot = (slot + 1) % kPalette.size();
            taken[slot] = true;
        }
        slots[order[rank]] = slot;
    }
    return slots;
}

std::string_view ApplicationFileName(std::string_view key)
{
    for (std::size_t blank = key.find(' '); blank != std::string_view::npos;
         blank = key.find(' ', blank + 1)) {
        const std::string_view name = key.substr(0, blank);
        const std::string_view path = key.substr(blank + 1);
        if (name.empty() || path.size() <= name.size() || !path.ends_with(name)) continue;
        const char before = path[path.size() - name.size() - 1];
        if (before == '/' || before == '\\') return name;
    }
    const std::size_t blank = key.find(' ');
    return blank == std::string_view::npos || blank == 0 ? key : key.substr(0, blank);
}

}  // namespace dwellmark::core
