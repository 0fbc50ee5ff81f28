// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/key_text.h"

namespace dwellmark::core {

struct U16Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const noexcept
    {
        return std::hash<std::u16string_view>{}(s);
    }
};

// The key texts of the maps that hold one kind of key (the window maps, the application
// maps), each text stored once however many of those maps hold it, in the compact form of
// KeyText. A year of browser tabs is a million long titles; holding each one three times
// would triple the memory.
// Each distinct text gets a small dense id. Ids and texts stay until no map on the space
// holds any entry any more; then the space starts afresh.
class KeySpace {
public:
    using Id = std::uint32_t;
    static constexpr Id kNone = ~Id{0};

    KeySpace() = default;
    KeySpace(const KeySpace&) = delete;
    KeySpace& operator=(const KeySpace&) = delete;

    // The id of `key`, or kNone.
    Id find(std::u16string_view key) const;
    // The id of `key`, added when new.
    Id intern(std::u16string_view key);
    KeyText text(Id id) const
    {
        const std::uintptr_t at = texts_[id];
        return KeyText(reinterpret_cast<const void*>(at & ~kWide), lengths_[id], at & kWide);
    }
    std::size_t size() const { return texts_.size(); }
    // Room for `count` keys without growing the lookup table (and some more, so that the first
    // new keys after a load do not grow it at once).
    void reserve(std::size_t count);

    // Maps count the entries they hold on the space; when the count drops to zero the texts
    // are released.
    void addHolders(std::size_t count) { holders_ += count; }
    void dropHolders(std::size_t count);

private:
    // Texts start at even addresses, so the lowest bit of the address says how they are kept.
    static constexpr std::uintptr_t kWide = 1;

    static std::uint32_t hashOf(std::u16string_view key);
    Id findHashed(std::u16string_view key, std::uint32_t hash, std::size_t& slot) const;
    void growTable(std::size_t keys);
    std::uintptr_t store(std::u16string_view key);
    void* allocate(std::size_t bytes);
    void reset();

    std::vector<std::uintptr_t> texts_;   // by id: address | kWide
    std::vector<std::uint32_t> lengths_;  // by id, in code units
    // Open addressing, at most three quarters full. The hash sits beside the id so that
    // probing past other keys does not touch their texts, and so that growing needs no text.
    struct Slot {
        std::uint32_t idPlusOne;  // 0 for a free slot
        std::uint32_t hash;
    };
    std::vector<Slot> table_;
    struct FreeBlock {
        void operator()(std::byte* block) const;
    };
    std::vector<std::unique_ptr<std::byte, FreeBlock>> chunks_;
    bool large_ = false;  // a history's worth of keys: chunks in huge pages
    std::byte* current_ = nullptr;  // the chunk being filled
    std::size_t chunkUsed_ = 0;
    std::size_t chunkSize_ = 0;
    std::size_t holders_ = 0;
};

// Which key ids a map holds, and at which positions. While a map's keys were all first added
// to the key space by this map, in order (so the entry at position p has id p, as for the
// history loaded at start-up and the windows added since), it keeps nothing per entry.
class EntryIndex {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    std::size_t size() const { return size_; }
    KeySpace::Id idAt(std::size_t pos) const
    {
        return identity_ ? static_cast<KeySpace::Id>(pos) : ids_[pos];
    }
    std::size_t positionOf(KeySpace::Id id) const
    {
        if (identity_) return id < size_ ? id : npos;
        if (id >= slots_.size() || slots_[id] == 0) return npos;
        return slots_[id] - 1;
    }
    // Adds an id the map does not hold yet; returns its position.
    std::size_t append(KeySpace::Id id, std::size_t spaceSize);
    void reserve(std::size_t n)
    {
        if (!identity_) ids_.reserve(n);
    }
    void clear();

private:
    void spellOut();

    bool identity_ = true;
    std::size_t size_ = 0;
    std::vector<KeySpace::Id> ids_;     // enumeration order, once spelled out
    std::vector<std::uint32_t> slots_;  // by key id: position + 1, 0 when absent
};

// The values of a map, by position.
template <class Value>
class ValueColumn {
public:
    const Value& at(std::size_t pos) const { return values_[pos]; }
    void push(Value value) { values_.push_back(std::move(value)); }
    void set(std::size_t pos, Value value) { values_[pos] = std::move(value); }
    void reserve(std::size_t n) { values_.reserve(n); }
    void clear()
    {
        values_.clear();
        values_.shrink_to_fit();
    }

private:
    std::vector<Value> values_;
};

// Text values are few distinct ones held by many keys (the last-access times of a day), so
// each distinct text is kept once and an entry holds its number. A text stays until the
// column is emptied.
template <>
class ValueColumn<std::u16string> {
public:
    ValueColumn() = default;
    ValueColumn(const ValueColumn& other) : ids_(other.ids_), texts_(other.texts_) { index(); }
    ValueColumn(ValueColumn&&) = default;
    ValueColumn& operator=(const ValueColumn& other)
    {
        if (this == &other) return *this;
        ids_ = other.ids_;
        texts_ = other.texts_;
        index();
        return *this;
    }
    ValueColumn& operator=(ValueColumn&&) = default;

    const std::u16string& at(std::size_t pos) const { return texts_[ids_[pos]]; }
    void push(std::u16string_view value) { ids_.push_back(idOf(value)); }
    void set(std::size_t pos, std::u16string_view value) { ids_[pos] = idOf(value); }
    void reserve(std::size_t n) { ids_.reserve(n); }
    void clear();

private:
    std::uint32_t idOf(std::u16string_view value);
    void index();

    std::vector<std::uint32_t> ids_;
    std::deque<std::u16string> texts_;  // a deque, so that the index's views stay valid
    std::unordered_map<std::u16string_view, std::uint32_t, U16Hash> textIds_;
};

// A map from exact key text (compared code unit by code unit) to a value. It enumerates its
// entries in the order their keys were first added since it was last emptied; that order
// stays fixed while the map is unchanged, and new keys only ever join at the end, so an
// entry's position (0 .. size()-1) stays valid until clear().
// Maps built on one shared KeySpace store each key text once between them and can look up
// each other's entries without hashing (see positionOf).
template <class Value>
class KeyedMap {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    KeyedMap() : space_(std::make_shared<KeySpace>()) {}
    explicit KeyedMap(std::shared_ptr<KeySpace> space) : space_(std::move(space)) {}
    KeyedMap(const KeyedMap& other)
        : space_(other.space_), entries_(other.entries_), values_(other.values_)
    {
        space_->addHolders(entries_.size());
    }
    KeyedMap(KeyedMap&& other) noexcept
        : space_(other.space_),
          entries_(std::move(other.entries_)),
          values_(std::move(other.values_))
    {
        other.forgetEntries();
    }
    // Assignment keeps this map's key space, so maps built on a shared space stay on it.
    KeyedMap& operator=(const KeyedMap& other)
    {
        if (this == &other) return *this;
        if (space_ == other.space_) {
            space_->addHolders(other.size());
            const std::size_t dropped = size();
            entries_ = other.entries_;
            values_ = other.values_;
            newGeneration();
            space_->dropHolders(dropped);
        } else {
            clear();
            reserve(other.size());
            for (std::size_t i = 0; i < other.size(); ++i) {
                set(other.keyAt(i).str(), other.valueAt(i));
            }
        }
        return *this;
    }
    KeyedMap& operator=(KeyedMap&& other) noexcept
    {
        if (this == &other) return *this;
        if (space_ != other.space_) return *this = static_cast<const KeyedMap&>(other);
        const std::size_t dropped = size();
        entries_ = std::move(other.entries_);
        values_ = std::move(other.values_);
        other.forgetEntries();
        newGeneration();
        space_->dropHolders(dropped);
        return *this;
    }
    ~KeyedMap() { space_->dropHolders(size()); }

    // The value stored for `key`, or nullptr when the key is absent. The pointer is valid
    // until the map is next changed.
    const Value* find(std::u16string_view key) const
    {
        const std::size_t pos = positionOf(key);
        return pos == npos ? nullptr : &values_.at(pos);
    }
    // The value for `key`, or `fallback` when absent.
    Value valueOr(std::u16string_view key, Value fallback) const
    {
        const Value* v = find(key);
        return v ? *v : fallback;
    }
    bool contains(std::u16string_view key) const { return positionOf(key) != npos; }
    // Adds the key or replaces its value.
    void set(std::u16string_view key, Value value) { setId(space_->intern(key), std::move(value)); }
    // set(), returning the entry's position.
    std::size_t assign(std::u16string_view key, Value value)
    {
        return setId(space_->intern(key), std::move(value));
    }
    // set() for the key of `other`'s entry at `otherPos`; maps on one key space do it
    // without hashing the key.
    template <class OtherValue>
    void setKeyOf(const KeyedMap<OtherValue>& other, std::size_t otherPos, Value value)
    {
        if (other.space_ == space_) {
            setId(other.entries_.idAt(otherPos), std::move(value));
        } else {
            set(other.keyAt(otherPos).str(), std::move(value));
        }
    }
    void clear()
    {
        const std::size_t dropped = size();
        forgetEntries();
        space_->dropHolders(dropped);
    }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return size() == 0; }
    void reserve(std::size_t n)
    {
        entries_.reserve(n);
        values_.reserve(n);
        space_->reserve(n);
    }
    // Calls fn(key, value) for every entry, in the map's enumeration order. `key` is a
    // const std::u16string& valid during the call only.
    template <class Fn>
    void forEach(Fn&& fn) const
    {
        std::u16string key;
        for (std::size_t i = 0; i < size(); ++i) {
            key.clear();
            keyAt(i).appendTo(key);
            fn(static_cast<const std::u16string&>(key), values_.at(i));
        }
    }

    // ---- Entries by position in enumeration order (0 <= pos < size()) ----
    KeyText keyAt(std::size_t pos) const { return space_->text(entries_.idAt(pos)); }
    const Value& valueAt(std::size_t pos) const { return values_.at(pos); }
    // The position of `key`, or npos.
    std::size_t positionOf(std::u16string_view key) const
    {
        return entries_.positionOf(space_->find(key));
    }
    // The position of the entry whose key is the key of `other`'s entry at `otherPos`, or
    // npos. Maps on one key space answer without hashing the key.
    template <class OtherValue>
    std::size_t positionOf(const KeyedMap<OtherValue>& other, std::size_t otherPos) const
    {
        if (other.space_ == space_) return entries_.positionOf(other.entries_.idAt(otherPos));
        return positionOf(other.keyAt(otherPos).str());
    }
    // Changes whenever positions lose their meaning (clear, assignment).
    std::uint64_t generation() const { return generation_; }

    // ---- Write journal, for one reader that keeps something derived from the map current
    // without scanning it ----
    // Positions written (added or set, possibly repeated) since the last forgetWrites(). When
    // more were written than is worth replaying, the journal gives up: writesLost() is then
    // true and the reader must look at the whole map. A new generation also loses them.
    const std::vector<std::uint32_t>& writes() const { return writes_; }
    bool writesLost() const { return writesLost_; }
    void forgetWrites() const
    {
        writes_.clear();
        writesLost_ = false;
    }

private:
    template <class>
    friend class KeyedMap;

    std::size_t setId(KeySpace::Id id, Value value)
    {
        std::size_t pos = entries_.positionOf(id);
        if (pos != npos) {
            values_.set(pos, std::move(value));
            noteWrite(pos);
            return pos;
        }
        pos = entries_.append(id, space_->size());
        values_.push(std::move(value));
        space_->addHolders(1);
        noteWrite(pos);
        return pos;
    }
    void noteWrite(std::size_t pos)
    {
        if (writesLost_) return;
        // A reader that has not looked for a long while (or a map nobody reads) would
        // otherwise keep every write of the run.
        if (writes_.size() >= std::max<std::size_t>(kMinimumJournal, size() / 8)) {
            writes_.clear();
            writes_.shrink_to_fit();
            writesLost_ = true;
            return;
        }
        writes_.push_back(static_cast<std::uint32_t>(pos));
    }
    void newGeneration()
    {
        ++generation_;
        writes_.clear();
        writes_.shrink_to_fit();
        writesLost_ = true;
    }
    void forgetEntries()
    {
        newGeneration();
        entries_.clear();
        values_.clear();
    }

    std::shared_ptr<KeySpace> space_;
    EntryIndex entries_;
    ValueColumn<Value> values_;
    std::uint64_t generation_ = 0;
    static constexpr std::size_t kMinimumJournal = 4096;
    // Mutable: the reader that replays the journal only reads the map.
    mutable std::vector<std::uint32_t> writes_;
    mutable bool writesLost_ = true;  // nobody has read the map yet
};

using CountMap = KeyedMap<std::int32_t>;
using TextMap = KeyedMap<std::u16string>;

}  // namespace dwellmark::core
