// SPDX-License-Identifier: GPL-3.0-or-later
// The integer text of every number line: it agrees with a plain reference for decimal text,
// and every value it gives is read back from its own decimal form.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/integer_text.h"
#include "core/text.h"
#include "fuzz_support.h"

using namespace dwellmark;

namespace {

// Leading spaces, a sign, decimal digits only, within 32 bits; nullopt for anything else and
// for text this reference does not cover (hexadecimal forms).
std::optional<std::optional<std::int32_t>> referenceDecimal(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) return {};
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        return {};
    }
    if (i == text.size()) return std::optional<std::int32_t>();
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return std::optional<std::int32_t>();
        magnitude = magnitude * 10 + (text[i] - u'0');
        if (magnitude > std::int64_t{2147483648}) return std::optional<std::int32_t>();
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX || value < INT32_MIN) return std::optional<std::int32_t>();
    return std::optional<std::int32_t>(static_cast<std::int32_t>(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, text.size() * 2);
    const std::optional<std::int32_t> value = core::ParseIntegerText(text);
    if (const auto expected = referenceDecimal(text)) FUZZ_CHECK(value == *expected);
    if (value) FUZZ_CHECK(core::ParseIntegerText(core::decimal(*value)) == value);

    // The same bytes read as ASCII, the form the files hold.
    const std::u16string narrow(data, data + size);
    const auto narrowValue = core::ParseIntegerText(narrow);
    if (const auto expected = referenceDecimal(narrow)) FUZZ_CHECK(narrowValue == *expected);
    return 0;
}
