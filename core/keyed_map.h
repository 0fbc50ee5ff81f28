// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dwellmark::core {

struct U16Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const noexcept
    {
        return std::hash<std::u16string_view>{}(s);
    }
};

// A hash map from exact key text (compared code unit by code unit) to a value. Its
// enumeration order has no meaning but stays fixed while the map is unchanged.
template <class Value>
class KeyedMap {
public:
    // The value stored for `key`, or nullptr when the key is absent.
    const Value* find(std::u16string_view key) const
    {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : &it->second;
    }
    // The value for `key`, or `fallback` when absent.
    Value valueOr(std::u16string_view key, Value fallback) const
    {
        const Value* v = find(key);
        return v ? *v : fallback;
    }
    bool contains(std::u16string_view key) const { return map_.find(key) != map_.end(); }
    // Adds the key or replaces its value.
    void set(std::u16string_view key, Value value)
    {
        auto it = map_.find(key);
        if (it == map_.end()) {
            map_.emplace(std::u16string(key), std::move(value));
        } else {
            it->second = std::move(value);
        }
    }
    void clear() { map_.clear(); }
    std::size_t size() const { return map_.size(); }
    bool empty() const { return map_.empty(); }
    void reserve(std::size_t n) { map_.reserve(n); }
    // Calls fn(key, value) for every entry, in the map's enumeration order.
    template <class Fn>
    void forEach(Fn&& fn) const
    {
        for (const auto& [k, v] : map_) fn(k, v);
    }

private:
    std::unordered_map<std::u16string, Value, U16Hash, std::equal_to<>> map_;
};

using CountMap = KeyedMap<std::int32_t>;
using TextMap = KeyedMap<std::u16string>;

}  // namespace dwellmark::core
