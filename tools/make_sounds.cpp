// SPDX-License-Identifier: GPL-3.0-or-later
// Writes Dwellmark's three default sounds as 16-bit mono PCM WAV files at build time:
//   defaultchime.wav    a soft two-note bell, for the minute chime
//   poswindowsound.wav  a short bright rising figure, for a productive window
//   negwindowsound.wav  a short mellow falling figure, for a wasteful window
// Each note is a few sine partials under a smooth attack and an exponential decay, so the
// sounds are gentle and start and end on silence (no clicks).
//
// Usage: make_sounds <output folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Partial {
    double ratio;  // of the note's frequency
    double level;  // relative loudness
    double decay;  // extra decay rate, per second
};

struct Note {
    double start;      // seconds
    double frequency;  // Hz
    double length;     // seconds until silence
    double decay;      // per second
    double level;
};

// A bell: the fundamental with a bright but quiet upper partial set.
const std::vector<Partial> kBell = {
    {1.0, 1.0, 0.0}, {2.0, 0.32, 1.5}, {3.0, 0.12, 3.0}, {4.2, 0.05, 5.0}};
// A rounder tone for the short cues.
const std::vector<Partial> kSoft = {{1.0, 1.0, 0.0}, {2.0, 0.18, 4.0}, {3.0, 0.05, 8.0}};

std::vector<double> synthesize(const std::vector<Note>& notes, const std::vector<Partial>& timbre,
                               double seconds)
{
    std::vector<double> mix(static_cast<std::size_t>(seconds * kSampleRate), 0.0);
    const double attack = 0.006;
    for (const Note& note : notes) {
        const auto first = static_cast<std::size_t>(note.start * kSampleRate);
        const auto count = static_cast<std::size_t>(note.length * kSampleRate);
        for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            double value = 0.0;
            for (const Partial& partial : timbre) {
                value += partial.level * std::exp(-partial.decay * t) *
                         std::sin(2.0 * kPi * note.frequency * partial.ratio * t);
            }
            // Raised-cosine attack, exponential decay, and a short fade to true silence.
            const double rise = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1.0;
            const double tail = note.length - t;
            const double fade = tail < 0.02 ? tail / 0.02 : 1.0;
            mix[first + i] += note.level * rise * fade * std::exp(-note.decay * t) * value;
        }
    }
    return mix;
}

// Scales the mix so that its loudest sample sits at `peak` of full scale.
std::vector<std::int16_t> toPcm(const std::vector<double>& mix, double peak)
{
    double loudest = 1e-9;
    for (double v : mix) loudest = std::max(loudest, std::abs(v));
    std::vector<std::int16_t> pcm;
    pcm.reserve(mix.size());
    for (double v : mix) {
        pcm.push_back(static_cast<std::int16_t>(std::lround(v / loudest * peak * 32767.0)));
    }
    return pcm;
}

void putLE(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

bool writeWav(const std::filesystem::path& path, const std::vector<std::int16_t>& pcm)
{
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    // Written under a temporary name first, so an interrupted build never leaves a half file.
    std::filesystem::path partial = path;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write("RIFF", 4);
        putLE(out, 36 + dataBytes, 4);
        out.write("WAVEfmt ", 8);
        putLE(out, 16, 4);  // fmt chunk size
        putLE(out, 1, 2);   // PCM
        putLE(out, 1, 2);   // mono
        putLE(out, kSampleRate, 4);
        putLE(out, kSampleRate * 2, 4);  // bytes per second
        putLE(out, 2, 2);                // block align
        putLE(out, 16, 2);               // bits per sample
        out.write("data", 4);
        putLE(out, dataBytes, 4);
        for (std::int16_t sample : pcm) putLE(out, static_cast<std::uint16_t>(sample), 2);
        if (!out.flush()) return false;
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    return !error;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "make_sounds: cannot create %s: %s\n", argv[1],
                     error.message().c_str());
        return 1;
    }

    // E5 then C5, a soft "ding-dong".
    const auto chime =
        synthesize({{0.00, 659.26, 1.10, 3.2, 1.0}, {0.32, 523.25, 1.25, 2.8, 0.95}}, kBell, 1.60);
    // C5, E5, G5 rising quickly.
    const auto positive = synthesize({{0.00, 523.25, 0.30, 9.0, 0.8},
                                      {0.08, 659.26, 0.30, 9.0, 0.85},
                                      {0.16, 783.99, 0.34, 8.0, 1.0}},
                                     kSoft, 0.52);
    // A4 down to E4, low and short.
    const auto negative =
        synthesize({{0.00, 440.00, 0.30, 8.0, 1.0}, {0.13, 329.63, 0.36, 7.0, 1.0}}, kSoft, 0.51);

    const struct {
        const char* name;
        const std::vector<double>* mix;
    } sounds[] = {{"defaultchime.wav", &chime},
                  {"poswindowsound.wav", &positive},
                  {"negwindowsound.wav", &negative}};
    for (const auto& sound : sounds) {
        if (!writeWav(folder / sound.name, toPcm(*sound.mix, 0.5))) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", (folder / sound.name).c_str());
            return 1;
        }
    }
    return 0;
}
