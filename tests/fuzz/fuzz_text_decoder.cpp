// SPDX-License-Identifier: GPL-3.0-or-later
// The text decoder every data file goes through: any bytes decode, and the lines of a decoded
// text, written in the encoding found, decode to the same lines again.
#include <cstddef>
#include <cstdint>

#include "core/text_file.h"
#include "fuzz_support.h"

using namespace dwellmark;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const core::DecodedText decoded = core::DecodeText(bytes);
    const auto lines = core::SplitLines(decoded.text);
    const bool utf8Form = decoded.encoding == core::TextEncoding::Ansi ||
                          decoded.encoding == core::TextEncoding::Utf8Bom;
    if (utf8Form) {
        FUZZ_CHECK(!fuzz::HasLoneSurrogate(decoded.text));
        // Without a mark, what decodes is what a UTF-8 decoder makes of it.
        if (decoded.encoding == core::TextEncoding::Ansi) {
            FUZZ_CHECK(decoded.text == core::fromUtf8(bytes));
        }
    }
    for (const auto& line : lines) {
        FUZZ_CHECK(line.find_first_of(u"\r\n") == std::u16string::npos);
    }

    const std::string written = core::EncodeLines(lines, decoded.encoding);
    const core::DecodedText again = core::DecodeText(written);
    FUZZ_CHECK(core::SplitLines(again.text) == lines);
    // No lines are zero bytes, without a mark: nothing is left to keep the encoding in.
    if (lines.empty()) return 0;
    const bool marked = decoded.encoding == core::TextEncoding::Ansi && !lines.empty() &&
                        core::StartsWithByteOrderMark(lines.front());
    FUZZ_CHECK(again.encoding == (marked ? core::TextEncoding::Utf8Bom : decoded.encoding));
    return 0;
}
