// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dwellmark::core {

struct U16Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const noexcept
    {
        return std::hash<std::u16string_view>{}(s);
    }
};

// The key texts of the maps that hold one kind of key (the window maps, the application
// maps), each text stored once however many of those maps hold it. A year of browser tabs
// is a million long titles; holding each one three times would triple the memory.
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
    std::u16string_view text(Id id) const { return {records_[id].text, records_[id].length}; }
    std::size_t size() const { return records_.size(); }
    void reserve(std::size_t count);

    // Maps count the entries they hold on the space; when the count drops to zero the texts
    // are released.
    void addHolders(std::size_t count) { holders_ += count; }
    void dropHolders(std::size_t count);

private:
    struct Record {
        const char16_t* text;
        std::uint32_t length;
        std::uint32_t hash;
    };
    static std::uint32_t hashOf(std::u16string_view key);
    Id findHashed(std::u16string_view key, std::uint32_t hash, std::size_t& slot) const;
    void growTable(std::size_t minimumSlots);
    const char16_t* store(std::u16string_view key);
    void reset();

    std::vector<Record> records_;
    // Open addressing. The hash sits beside the id so that probing past other keys does not
    // touch their records.
    struct Slot {
        std::uint32_t idPlusOne;  // 0 for a free slot
        std::uint32_t hash;
    };
    std::vector<Slot> table_;
    std::vector<std::unique_ptr<char16_t[]>> chunks_;
    char16_t* current_ = nullptr;  // the chunk being filled
    std::size_t chunkUsed_ = 0;
    std::size_t chunkSize_ = 0;
    std::size_t holders_ = 0;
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
        : space_(other.space_), ids_(other.ids_), values_(other.values_), slots_(other.slots_)
    {
        space_->addHolders(ids_.size());
    }
    KeyedMap(KeyedMap&& other) noexcept
        : space_(other.space_),
          ids_(std::move(other.ids_)),
          values_(std::move(other.values_)),
          slots_(std::move(other.slots_))
    {
        other.forgetEntries();
    }
    // Assignment keeps this map's key space, so maps built on a shared space stay on it.
    KeyedMap& operator=(const KeyedMap& other)
    {
        if (this == &other) return *this;
        if (space_ == other.space_) {
            space_->addHolders(other.ids_.size());
            const std::size_t dropped = ids_.size();
            ids_ = other.ids_;
            values_ = other.values_;
            slots_ = other.slots_;
            newGeneration();
            space_->dropHolders(dropped);
        } else {
            clear();
            reserve(other.size());
            for (std::size_t i = 0; i < other.size(); ++i) set(other.keyAt(i), other.valueAt(i));
        }
        return *this;
    }
    KeyedMap& operator=(KeyedMap&& other) noexcept
    {
        if (this == &other) return *this;
        if (space_ != other.space_) return *this = static_cast<const KeyedMap&>(other);
        const std::size_t dropped = ids_.size();
        ids_ = std::move(other.ids_);
        values_ = std::move(other.values_);
        slots_ = std::move(other.slots_);
        other.forgetEntries();
        newGeneration();
        space_->dropHolders(dropped);
        return *this;
    }
    ~KeyedMap() { space_->dropHolders(ids_.size()); }

    // The value stored for `key`, or nullptr when the key is absent. The pointer is valid
    // until the map is next changed.
    const Value* find(std::u16string_view key) const
    {
        const std::size_t pos = positionOf(key);
        return pos == npos ? nullptr : &values_[pos];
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
            setId(other.ids_[otherPos], std::move(value));
        } else {
            set(other.keyAt(otherPos), std::move(value));
        }
    }
    void clear()
    {
        const std::size_t dropped = ids_.size();
        forgetEntries();
        space_->dropHolders(dropped);
    }
    std::size_t size() const { return ids_.size(); }
    bool empty() const { return ids_.empty(); }
    void reserve(std::size_t n)
    {
        ids_.reserve(n);
        values_.reserve(n);
        space_->reserve(n);
    }
    // Calls fn(key, value) for every entry, in the map's enumeration order. `key` is a
    // const std::u16string& valid during the call only.
    template <class Fn>
    void forEach(Fn&& fn) const
    {
        std::u16string key;
        for (std::size_t i = 0; i < ids_.size(); ++i) {
            key.assign(keyAt(i));
            fn(static_cast<const std::u16string&>(key), values_[i]);
        }
    }

    // ---- Entries by position in enumeration order (0 <= pos < size()) ----
    std::u16string_view keyAt(std::size_t pos) const { return space_->text(ids_[pos]); }
    const Value& valueAt(std::size_t pos) const { return values_[pos]; }
    // The position of `key`, or npos.
    std::size_t positionOf(std::u16string_view key) const
    {
        return positionOfId(space_->find(key));
    }
    // The position of the entry whose key is the key of `other`'s entry at `otherPos`, or
    // npos. Maps on one key space answer without hashing the key.
    template <class OtherValue>
    std::size_t positionOf(const KeyedMap<OtherValue>& other, std::size_t otherPos) const
    {
        if (other.space_ == space_) return positionOfId(other.ids_[otherPos]);
        return positionOf(other.keyAt(otherPos));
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
        const std::size_t pos = positionOfId(id);
        if (pos != npos) {
            values_[pos] = std::move(value);
            noteWrite(pos);
            return pos;
        }
        if (id >= slots_.size()) slots_.resize(std::max<std::size_t>(id + 1, space_->size()));
        values_.push_back(std::move(value));
        ids_.push_back(id);
        slots_[id] = static_cast<std::uint32_t>(ids_.size());
        space_->addHolders(1);
        noteWrite(ids_.size() - 1);
        return ids_.size() - 1;
    }
    void noteWrite(std::size_t pos)
    {
        if (writesLost_) return;
        // A reader that has not looked for a long while (or a map nobody reads) would
        // otherwise keep every write of the run.
        if (writes_.size() >= std::max<std::size_t>(kMinimumJournal, ids_.size() / 8)) {
            writes_.clear();
            writes_.shrink_to_fit();
            writesLost_ = true;
            return;
        }
        writes_.push_back(static_cast<std::uint32_t>(pos));
    }
    std::size_t positionOfId(KeySpace::Id id) const
    {
        if (id >= slots_.size() || slots_[id] == 0) return npos;
        return slots_[id] - 1;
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
        ids_.clear();
        ids_.shrink_to_fit();
        values_.clear();
        values_.shrink_to_fit();
        slots_.clear();
        slots_.shrink_to_fit();
    }

    std::shared_ptr<KeySpace> space_;
    std::vector<KeySpace::Id> ids_;     // enumeration order
    std::vector<Value> values_;         // beside ids_
    std::vector<std::uint32_t> slots_;  // by key id: position + 1, 0 when absent
    std::uint64_t generation_ = 0;
    static constexpr std::size_t kMinimumJournal = 4096;
    // Mutable: the reader that replays the journal only reads the map.
    mutable std::vector<std::uint32_t> writes_;
    mutable bool writesLost_ = true;  // nobody has read the map yet
};

using CountMap = KeyedMap<std::int32_t>;
using TextMap = KeyedMap<std::u16string>;

}  // namespace dwellmark::core
