// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/wave_header.h"

using namespace dwellmark::core;

namespace {

std::string Le(std::uint32_t value, int width)
{
    std::string out;
    for (int i = 0; i < width; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

std::string Chunk(const std::string& id, const std::string& body)
{
    std::string out = id + Le(static_cast<std::uint32_t>(body.size()), 4) + body;
    if (body.size() % 2) out += '\0';
    return out;
}

std::string Format(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate,
                   std::uint32_t bits)
{
    const std::uint32_t align = channels * bits / 8;
    return Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * align, 4) + Le(align, 2) +
           Le(bits, 2);
}

std::string Wave(const std::string& chunks)
{
    return "RIFF" + Le(static_cast<std::uint32_t>(chunks.size() + 4), 4) + "WAVE" + chunks;
}

const std::string kSamples(400, '\x10');

}  // namespace

TEST(WaveHeader, TellsPlainWavesFromWhatOnlyABackendCanJudge)
{
    const std::string pcm16 = Chunk("fmt ", Format(1, 1, 44100, 16));
    const struct {
        const char* what;
        std::string bytes;
        bool plain;
    } cases[] = {
        {"16-bit mono PCM", Wave(pcm16 + Chunk("data", kSamples)), true},
        {"8-bit stereo at 8 kHz",
         Wave(Chunk("fmt ", Format(1, 2, 8000, 8)) + Chunk("data", kSamples)), true},
        {"32-bit float", Wave(Chunk("fmt ", Format(3, 2, 48000, 32)) + Chunk("data", kSamples)),
         true},
        {"a list chunk with an odd size before the data",
         Wave(pcm16 + Chunk("LIST", "INFOx") + Chunk("data", kSamples)), true},
        {"an extended format chunk",
         Wave(Chunk("fmt ", Format(1, 1, 22050, 24) + Le(0, 2)) + Chunk("data", kSamples)), true},
        {"compressed samples (MPEG layer 3)",
         Wave(Chunk("fmt ", Format(0x55, 1, 44100, 16)) + Chunk("data", kSamples)), false},
        {"extensible format",
         Wave(Chunk("fmt ", Format(0xFFFE, 1, 44100, 16)) + Chunk("data", kSamples)), false},
        {"no channels", Wave(Chunk("fmt ", Format(1, 0, 44100, 16)) + Chunk("data", kSamples)),
         false},
        {"12-bit samples", Wave(Chunk("fmt ", Format(1, 1, 44100, 12)) + Chunk("data", kSamples)),
         false},
        {"a rate no card plays",
         Wave(Chunk("fmt ", Format(1, 1, 1000, 16)) + Chunk("data", kSamples)), false},
        {"data before its format", Wave(Chunk("data", kSamples) + pcm16), false},
        {"no data", Wave(pcm16), false},
        {"empty data", Wave(pcm16 + Chunk("data", "")), false},
        {"two formats", Wave(pcm16 + pcm16 + Chunk("data", kSamples)), false},
        {"a short format chunk",
         Wave(Chunk("fmt ", Format(1, 1, 44100, 16).substr(0, 14)) + Chunk("data", kSamples)),
         false},
        {"big-endian RIFX", "RIFX" + Wave(pcm16 + Chunk("data", kSamples)).substr(4), false},
        {"an AVI file", "RIFF" + Le(100, 4) + "AVI " + Chunk("data", kSamples), false},
        {"text", "just some text, not a sound\n", false},
        {"nothing", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPlainWave(c.bytes, c.bytes.size()), c.plain) << c.what;
}

TEST(WaveHeader, DataMustLieWithinTheFile)
{
    const std::string header = Wave(Chunk("fmt ", Format(1, 1, 44100, 16))) + "data" + Le(400, 4);
    // The file ends right after the data chunk's header: no sound in it.
    EXPECT_FALSE(IsPlainWave(header, header.size()));
    EXPECT_TRUE(IsPlainWave(header, header.size() + 2));
    // A format chunk that claims more bytes than were read cannot be judged.
    const std::string cut = Wave(Chunk("fmt ", Format(1, 1, 44100, 16))).substr(0, 30);
    EXPECT_FALSE(IsPlainWave(cut, 1000));
}
