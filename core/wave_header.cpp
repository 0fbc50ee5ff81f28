// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/wave_header.h"

namespace dwellmark::core {

namespace {

std::uint32_t Little(std::string_view bytes, std::size_t at, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

bool PlainFormat(std::string_view fmt)
{
    if (fmt.size() < 16) return false;
    const std::uint32_t tag = Little(fmt, 0, 2);
    const std::uint32_t channels = Little(fmt, 2, 2);
    const std::uint32_t rate = Little(fmt, 4, 4);
    const std::uint32_t blockAlign = Little(fmt, 12, 2);
    const std::uint32_t bits = Little(fmt, 14, 2);
    constexpr std::uint32_t kPcm = 1, kFloat = 3;
    const bool sampleBits = tag == kPcm ? bits == 8 || bits == 16 || bits == 24 || bits == 32
                                        : tag == kFloat && (bits == 32 || bits == 64);
    return sampleBits && channels >= 1 && channels <= 8 && rate >= 8000 && rate <= 384000 &&
           blockAlign == channels * bits / 8;
}

}  // namespace

bool IsPlainWave(std::string_view firstBytes, std::uint64_t fileSize)
{
    const std::string_view bytes = firstBytes.substr(0, kWaveHeaderBytes);
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        return false;
    }
    bool formatSeen = false;
    // Chunks: a four-byte id, a little-endian size, the body, and a pad byte after an odd size.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string_view id = bytes.substr(at, 4);
        const std::uint64_t size = Little(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            if (formatSeen || body + size > bytes.size()) return false;
            if (!PlainFormat(bytes.substr(body, size))) return false;
            formatSeen = true;
        } else if (id == "data") {
            // Sound that the file really holds, after the format that describes it.
            return formatSeen && size > 0 && body < fileSize;
        }
        at = body + size + (size & 1);
    }
    return false;
}

}  // namespace dwellmark::core
