// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/keyed_map.h"

#include <cstring>
#include <new>

#include "core/memory_advice.h"
#include "core/os/system.h"

namespace dwellmark::core {

namespace {

// Texts are packed into chunks of this many bytes (the larger size once the space holds a
// history's worth of keys); a long text gets its own block.
constexpr std::size_t kChunkBytes = 256 * 1024;
constexpr std::size_t kLargeChunkBytes = 2 * kHugePageBytes;
constexpr std::size_t kLargeSpaceKeys = 64 * 1024;

// The slot a hash starts probing at, for a table of any size.
std::size_t HomeSlot(std::uint32_t hash, std::size_t slots)
{
    return static_cast<std::size_t>((std::uint64_t{hash} * slots) >> 32);
}

bool FitsInBytes(std::u16string_view key)
{
    for (char16_t c : key) {
        if (c > 0xFF) return false;
    }
    return true;
}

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
    const std::size_t slots = table_.size();
    for (slot = HomeSlot(hash, slots);; slot = slot + 1 == slots ? 0 : slot + 1) {
        const Slot entry = table_[slot];
        if (entry.idPlusOne == 0) return kNone;
        if (entry.hash == hash && text(entry.idPlusOne - 1) == key) return entry.idPlusOne - 1;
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
    if ((texts_.size() + 1) * 4 > table_.size() * 3) {
        growTable((texts_.size() + 1) * 2);
        findHashed(key, hash, slot);
    }
    large_ = large_ || texts_.size() >= kLargeSpaceKeys;
    texts_.push_back(store(key));
    lengths_.push_back(static_cast<std::uint32_t>(key.size()));
    const Id id = static_cast<Id>(texts_.size() - 1);
    table_[slot] = {id + 1, hash};
    return id;
}

void KeySpace::reserve(std::size_t count)
{
    if (count <= texts_.size()) return;
    large_ = large_ || count >= kLargeSpaceKeys;
    if (count > texts_.capacity()) {
        texts_.reserve(count);
        lengths_.reserve(count);
        AdviseHugePages(texts_.data(), texts_.capacity() * sizeof texts_[0]);
        AdviseHugePages(lengths_.data(), lengths_.capacity() * sizeof lengths_[0]);
    }
    if (count * 4 > table_.size() * 3) growTable(count + count / 8);
}

void KeySpace::growTable(std::size_t keys)
{
    const std::size_t slots = keys * 4 / 3 + 16;
    if (slots <= table_.size()) return;
    std::vector<Slot> old;
    old.reserve(slots);
    AdviseHugePages(old.data(), slots * sizeof(Slot));
    old.assign(slots, Slot{0, 0});
    old.swap(table_);
    for (const Slot& entry : old) {
        if (entry.idPlusOne == 0) continue;
        std::size_t slot = HomeSlot(entry.hash, slots);
        while (table_[slot].idPlusOne != 0) slot = slot + 1 == slots ? 0 : slot + 1;
        table_[slot] = entry;
    }
}

void KeySpace::FreeBlock::operator()(std::byte* block) const
{
    os::FreeBlock(block);
}

void* KeySpace::allocate(std::size_t bytes)
{
    bytes += bytes & 1;  // the next text starts at an even address too
    const auto newBlock = [this](std::size_t size, std::size_t alignment) {
        void* block = os::AllocateBlock(size, alignment);
        if (!block) throw std::bad_alloc();
        chunks_.emplace_back(static_cast<std::byte*>(block));
        return static_cast<std::byte*>(block);
    };
    const std::size_t chunkBytes = large_ ? kLargeChunkBytes : kChunkBytes;
    if (bytes > chunkBytes / 4) return newBlock(bytes, 0);
    if (chunkSize_ - chunkUsed_ < bytes) {
        current_ = newBlock(chunkBytes, large_ ? kHugePageBytes : 0);
        if (large_) AdviseHugePages(current_, chunkBytes);
        chunkUsed_ = 0;
        chunkSize_ = chunkBytes;
    }
    void* at = current_ + chunkUsed_;
    chunkUsed_ += bytes;
    return at;
}

std::uintptr_t KeySpace::store(std::u16string_view key)
{
    static constexpr char16_t kNoUnits[1] = {};
    if (key.empty()) return reinterpret_cast<std::uintptr_t>(kNoUnits) | kWide;
    if (!FitsInBytes(key)) {
        void* at = allocate(key.size() * sizeof(char16_t));
        std::memcpy(at, key.data(), key.size() * sizeof(char16_t));
        return reinterpret_cast<std::uintptr_t>(at) | kWide;
    }
    auto* bytes = static_cast<unsigned char*>(allocate(key.size()));
    for (std::size_t i = 0; i < key.size(); ++i) bytes[i] = static_cast<unsigned char>(key[i]);
    return reinterpret_cast<std::uintptr_t>(bytes);
}

void KeySpace::dropHolders(std::size_t count)
{
    holders_ -= count;
    if (holders_ == 0 && !texts_.empty()) reset();
}

void KeySpace::reset()
{
    texts_.clear();
    texts_.shrink_to_fit();
    lengths_.clear();
    lengths_.shrink_to_fit();
    table_.clear();
    table_.shrink_to_fit();
    chunks_.clear();
    chunks_.shrink_to_fit();
    chunkUsed_ = 0;
    chunkSize_ = 0;
    current_ = nullptr;
    large_ = false;
}

std::size_t EntryIndex::append(KeySpace::Id id, std::size_t spaceSize)
{
    if (identity_ && id == size_) return size_++;
    if (identity_) spellOut();
    if (id >= slots_.size()) slots_.resize(std::max<std::size_t>(id + 1, spaceSize));
    ids_.push_back(id);
    slots_[id] = static_cast<std::uint32_t>(++size_);
    return size_ - 1;
}

void EntryIndex::spellOut()
{
    ids_.resize(size_);
    slots_.assign(size_, 0);
    for (std::size_t pos = 0; pos < size_; ++pos) {
        ids_[pos] = static_cast<KeySpace::Id>(pos);
        slots_[pos] = static_cast<std::uint32_t>(pos + 1);
    }
    identity_ = false;
}

void EntryIndex::clear()
{
    identity_ = true;
    size_ = 0;
    ids_.clear();
    ids_.shrink_to_fit();
    slots_.clear();
    slots_.shrink_to_fit();
}

std::uint32_t ValueColumn<std::u16string>::idOf(std::u16string_view value)
{
    const auto found = textIds_.find(value);
    if (found != textIds_.end()) return found->second;
    const auto id = static_cast<std::uint32_t>(texts_.size());
    texts_.emplace_back(value);
    textIds_.emplace(texts_.back(), id);
    return id;
}

void ValueColumn<std::u16string>::index()
{
    textIds_.clear();
    for (std::size_t id = 0; id < texts_.size(); ++id) {
        textIds_.emplace(texts_[id], static_cast<std::uint32_t>(id));
    }
}

void ValueColumn<std::u16string>::clear()
{
    ids_.clear();
    ids_.shrink_to_fit();
    texts_.clear();
    texts_.shrink_to_fit();
    textIds_.clear();
}

}  // namespace dwellmark::core
