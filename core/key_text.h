// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace dwellmark::core {

// A key text as a key space keeps it: one byte per code unit when every unit is below 256
// (the titles of most of the world's windows), else the UTF-16 code units. A year of browser
// tabs is a million titles of some eighty characters, and this halves what they cost.
// A view: valid while the key space holds the text.
class KeyText {
public:
    KeyText() = default;
    KeyText(const void* units, std::size_t length, bool wide)
        : units_(units), length_(length), wide_(wide)
    {
    }

    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    char16_t operator[](std::size_t i) const
    {
        if (!wide_) return static_cast<const unsigned char*>(units_)[i];
        char16_t unit;
        std::memcpy(&unit, static_cast<const char*>(units_) + 2 * i, sizeof unit);
        return unit;
    }
    // Where the code units are kept, in either form.
    const void* units() const { return units_; }
    // The code units when they are kept as UTF-16, else nullptr.
    const char16_t* wideUnits() const
    {
        return wide_ ? static_cast<const char16_t*>(units_) : nullptr;
    }
    // The bytes when each code unit is kept in one, else nullptr.
    const unsigned char* narrowUnits() const
    {
        return wide_ ? nullptr : static_cast<const unsigned char*>(units_);
    }

    void appendTo(std::u16string& out) const
    {
        if (wide_) {
            out.append(static_cast<const char16_t*>(units_), length_);
            return;
        }
        const std::size_t start = out.size();
        out.resize(start + length_);
        const auto* bytes = static_cast<const unsigned char*>(units_);
        for (std::size_t i = 0; i < length_; ++i) out[start + i] = bytes[i];
    }
    std::u16string str() const
    {
        std::u16string out;
        appendTo(out);
        return out;
    }
    explicit operator std::u16string() const { return str(); }

    friend bool operator==(KeyText a, std::u16string_view b)
    {
        if (a.length_ != b.size()) return false;
        if (a.wide_) return std::memcmp(a.units_, b.data(), 2 * b.size()) == 0;
        const auto* bytes = static_cast<const unsigned char*>(a.units_);
        for (std::size_t i = 0; i < b.size(); ++i) {
            if (bytes[i] != b[i]) return false;
        }
        return true;
    }

private:
    const void* units_ = nullptr;
    std::size_t length_ = 0;
    bool wide_ = false;
};

}  // namespace dwellmark::core
