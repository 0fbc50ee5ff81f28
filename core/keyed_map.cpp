// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/keyed_map.h"

#include <cstring>

namespace dwellmark::core {

namespace {

// Texts are packed into chunks of this many code units; a longer text gets its own block.
constexpr std::size_t kChunkUnits = 32 * 1024;

}  // namespace

std::uint32_t KeySpace::hashOf(std::u16string_view key)
{
    const std::size_t h = U16Hash{}(key);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

KeySpace::Id KeySpace::findHashed(std::u16string_view key, std::uint32_t hash,
                                  std::size_t& slot) const
{
    if (table_.empty()) return kNone;
    const std::size_t mask = table_.size() - 1;
    for (slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot entry = table_[slot];
        if (entry.idPlusOne == 0) return kNone;
        if (entry.hash != hash) continue;
        const Record& r = records_[entry.idPlusOne - 1];
        if (std::u16string_view(r.text, r.length) == key) return entry.idPlusOne - 1;
    }
}

KeySpace::Id KeySpace::find(std::u16string_view key) const
{
    std::size_t slot = 0;
    return findHashed(key, hashOf(key), slot);
}

KeySpace::Id KeySpace::intern(std::u16string_view key)
{
    const std::uint32_t hash = hashOf(key);
    std::size_t slot = 0;
    const Id found = findHashed(key, hash, slot);
    if (found != kNone) return found;
    // Keep the table at most 5/8 full so that probes stay short.
    if ((records_.size() + 1) * 8 > table_.size() * 5) {
        growTable((records_.size() + 1) * 2);
        findHashed(key, hash, slot);
    }
    records_.push_back({store(key), static_cast<std::uint32_t>(key.size()), hash});
    const Id id = static_cast<Id>(records_.size() - 1);
    table_[slot] = {id + 1, hash};
    return id;
}

void KeySpace::reserve(std::size_t count)
{
    if (count <= records_.size()) return;
    records_.reserve(count);
    if (count * 8 > table_.size() * 5) growTable(count * 2);
}

void KeySpace::growTable(std::size_t minimumSlots)
{
    std::size_t slots = 16;
    while (slots < minimumSlots) slots *= 2;
    if (slots <= table_.size()) return;
    table_.assign(slots, Slot{0, 0});
    const std::size_t mask = slots - 1;
    for (std::size_t id = 0; id < records_.size(); ++id) {
        std::size_t slot = records_[id].hash & mask;
        while (table_[slot].idPlusOne != 0) slot = (slot + 1) & mask;
        table_[slot] = {static_cast<std::uint32_t>(id + 1), records_[id].hash};
    }
}

const char16_t* KeySpace::store(std::u16string_view key)
{
    if (key.empty()) return u"";
    if (key.size() > kChunkUnits / 4) {
        chunks_.push_back(std::make_unique<char16_t[]>(key.size()));
        std::memcpy(chunks_.back().get(), key.data(), key.size() * sizeof(char16_t));
        return chunks_.back().get();
    }
    if (chunkSize_ - chunkUsed_ < key.size()) {
        chunks_.push_back(std::make_unique<char16_t[]>(kChunkUnits));
        chunkUsed_ = 0;
        chunkSize_ = kChunkUnits;
        current_ = chunks_.back().get();
    }
    char16_t* at = current_ + chunkUsed_;
    std::memcpy(at, key.data(), key.size() * sizeof(char16_t));
    chunkUsed_ += key.size();
    return at;
}

void KeySpace::dropHolders(std::size_t count)
{
    holders_ -= count;
    if (holders_ == 0 && !records_.empty()) reset();
}

void KeySpace::reset()
{
    records_.clear();
    records_.shrink_to_fit();
    table_.clear();
    table_.shrink_to_fit();
    chunks_.clear();
    chunks_.shrink_to_fit();
    chunkUsed_ = 0;
    chunkSize_ = 0;
    current_ = nullptr;
}

}  // namespace dwellmark::core
