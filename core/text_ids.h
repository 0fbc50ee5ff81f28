// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/keyed_map.h"

namespace dwellmark::core {

// Gives each distinct last-access text a small id. A ledger holds at most a day's worth of
// "hh:mm" texts, so the table stays tiny; short texts are looked up by their packed code
// units without hashing a string.
class TextIds {
public:
    explicit TextIds(std::vector<std::u16string>& texts) : texts_(texts), packed_(64, kFree) {}

    std::uint32_t idOf(std::u16string_view text)
    {
        std::uint64_t packed = 0;
        if (!pack(text, packed)) {
            auto it = others_.find(text);
            if (it != others_.end()) return it->second;
            const auto id = add(text);
            others_.emplace(std::u16string(text), id);
            return id;
        }
        const std::size_t mask = packed_.size() - 1;
        for (std::size_t slot = spread(packed) & mask;; slot = (slot + 1) & mask) {
            if (packed_[slot].key == packed) return packed_[slot].id;
            if (packed_[slot].key == kFree.key) {
                const auto id = add(text);
                packed_[slot] = {packed, id};
                if (++packedCount_ * 2 > packed_.size()) growPacked();
                return id;
            }
        }
    }

private:
    struct Slot {
        std::uint64_t key;
        std::uint32_t id;
    };
    static constexpr Slot kFree{~std::uint64_t{0}, 0};

    // Up to seven code units below 256, with the length in the top byte: never all ones.
    static bool pack(std::u16string_view text, std::uint64_t& packed)
    {
        if (text.size() > 7) return false;
        packed = static_cast<std::uint64_t>(text.size()) << 56;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] > 0xFF) return false;
            packed |= static_cast<std::uint64_t>(text[i]) << (8 * i);
        }
        return true;
    }
    static std::size_t spread(std::uint64_t key)
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20);
    }
    std::uint32_t add(std::u16string_view text)
    {
        texts_.emplace_back(text);
        return static_cast<std::uint32_t>(texts_.size() - 1);
    }
    void growPacked()
    {
        std::vector<Slot> old(packed_.size() * 2, kFree);
        old.swap(packed_);
        const std::size_t mask = packed_.size() - 1;
        for (const Slot& s : old) {
            if (s.key == kFree.key) continue;
            std::size_t slot = spread(s.key) & mask;
            while (packed_[slot].key != kFree.key) slot = (slot + 1) & mask;
            packed_[slot] = s;
        }
    }

    std::vector<std::u16string>& texts_;
    std::vector<Slot> packed_;
    std::size_t packedCount_ = 0;
    std::unordered_map<std::u16string, std::uint32_t, U16Hash, std::equal_to<>> others_;
};

}  // namespace dwellmark::core
