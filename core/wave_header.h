// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

namespace dwellmark::core {

// How many bytes from the start of a file IsPlainWave needs at most.
inline constexpr std::size_t kWaveHeaderBytes = 64 * 1024;

// Whether a file is a RIFF wave of plain samples (integer PCM of 8, 16, 24 or 32 bits, or
// 32/64-bit floats; 1 to 8 channels; 8 to 384 kHz) with its sound data present, judged from
// its first bytes (up to kWaveHeaderBytes) and its size. Every media backend plays such a
// file, so no backend need be loaded to know it; anything else is for the backend to judge.
bool IsPlainWave(std::string_view firstBytes, std::uint64_t fileSize);

}  // namespace dwellmark::core
