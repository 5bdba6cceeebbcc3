// quorvel-sounds: synthesises the bundled sounds.
//
//   quorvel-sounds OUT_FOLDER
//
// writes the eight cues the game plays (step-left.wav, step-right.wav,
// bump.wav, solved.wav, best.wav, menu-move.wav, menu-choose.wav, beacon.wav)
// as 16-bit mono WAV at 48 kHz. They are made quiet enough that eight at once
// rarely clip, and each fades out, so none ends in a click.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "wav_writer.h"

namespace {

const double RATE = 48000.0;
const double PI = 3.14159265358979;

typedef std::vector<double> Signal;

// Deterministic noise in -1..1, so every run writes the same files.
double Noise(uint32_t n, uint32_t seed)
{
    uint32_t h = n * 374761393u + seed * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xFFFF) / 32767.5 - 1.0;
}

Signal Silence(double seconds)
{
    return Signal(size_t(seconds * RATE), 0.0);
}

// A sharp start and an exponential fall with time constant `decay` seconds.
double Envelope(double t, double attack, double decay)
{
    if (t < 0.0) return 0.0;
    return (t < attack ? t / attack : 1.0) * std::exp(-t / decay);
}

// A struck bell: a fundamental and two softer partials, starting at `at`.
void AddBell(Signal& s, double at, double frequency, double decay, double brightness)
{
    const double partials[3][2] = {{1.0, 1.0}, {2.0, 0.35 * brightness}, {3.01, 0.15 * brightness}};
    for (size_t n = size_t(at * RATE); n < s.size(); ++n) {
        const double t = double(n) / RATE - at;
        double v = 0.0;
        for (const auto& p : partials)
            v += p[1] * std::sin(2 * PI * frequency * p[0] * t) * std::exp(-t * p[0] / decay);
        s[n] += v * Envelope(t, 0.004, 10.0);
    }
}

// Noise through a one-pole low-pass: a scuff on stone, darker as `cutoff` falls.
void AddScuff(Signal& s, uint32_t seed, double cutoff, double decay, double gain)
{
    const double k = 1.0 - std::exp(-2 * PI * cutoff / RATE);
    double low = 0.0;
    for (size_t n = 0; n < s.size(); ++n) {
        low += k * (Noise(uint32_t(n), seed) - low);
        s[n] += gain * low * Envelope(double(n) / RATE, 0.002, decay);
    }
}

// A sine whose pitch glides from `from` to `to` Hz: a thud.
void AddThud(Signal& s, double from, double to, double decay, double gain)
{
    double phase = 0.0;
    for (size_t n = 0; n < s.size(); ++n) {
        const double t = double(n) / RATE;
        phase += 2 * PI * (to + (from - to) * std::exp(-t / 0.05)) / RATE;
        s[n] += gain * std::sin(phase) * Envelope(t, 0.003, decay);
    }
}

void AddTone(Signal& s, double at, double frequency, double decay, double gain)
{
    for (size_t n = size_t(at * RATE); n < s.size(); ++n) {
        const double t = double(n) / RATE - at;
        s[n] += gain * std::sin(2 * PI * frequency * t) * Envelope(t, 0.002, decay);
    }
}

Signal Step(uint32_t seed, double cutoff)
{
    Signal s = Silence(0.14);
    AddScuff(s, seed, cutoff, 0.025, 1.0);
    AddThud(s, 120.0, 80.0, 0.02, 0.5);
    return s;
}

Signal Bump()
{
    Signal s = Silence(0.3);
    AddThud(s, 110.0, 50.0, 0.07, 1.0);
    AddScuff(s, 7, 500.0, 0.015, 0.6);
    return s;
}

Signal Chime(const double* notes, unsigned count, double spacing, double decay, double brightness, double seconds)
{
    Signal s = Silence(seconds);
    for (unsigned k = 0; k < count; ++k) AddBell(s, spacing * k, notes[k], decay, brightness);
    return s;
}

// Scaled to `peak` and faded over its last 10 ms.
std::vector<int16_t> Finish(Signal s, double peak)
{
    double top = 1e-9;
    for (double v : s) top = std::fmax(top, std::fabs(v));
    const size_t fade = size_t(0.01 * RATE);
    std::vector<int16_t> out(s.size());
    for (size_t n = 0; n < s.size(); ++n) {
        const double tail = s.size() - n < fade ? double(s.size() - n) / double(fade) : 1.0;
        out[n] = int16_t(std::lround(s[n] / top * peak * tail * 32767.0));
    }
    return out;
}

bool Write(const std::string& path, const std::vector<int16_t>& samples)
{
    const std::vector<unsigned char> bytes = EncodeWav(samples, 1, 16, uint32_t(RATE));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs("usage: quorvel-sounds OUT_FOLDER\n"
                   "Writes the game's eight sounds (48 kHz 16-bit mono WAV) into OUT_FOLDER.\n",
                   argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 2;
    }
    std::string folder = argv[1];
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const double solved[] = {523.25, 659.25, 783.99};              // C, E, G
    const double best[] = {783.99, 1046.50, 1318.51, 1567.98};     // G, C, E, G an octave up
    Signal click = Silence(0.03);
    AddTone(click, 0.0, 1800.0, 0.004, 1.0);
    Signal choose = Silence(0.09);
    AddTone(choose, 0.0, 1200.0, 0.012, 1.0);
    AddTone(choose, 0.035, 1800.0, 0.015, 1.0);
    Signal ping = Silence(0.45);
    AddTone(ping, 0.0, 1320.0, 0.09, 1.0);
    AddTone(ping, 0.0, 2640.0, 0.04, 0.2);
    const struct {
        const char* name;
        std::vector<int16_t> samples;
    } sounds[] = {
        {"step-left.wav", Finish(Step(1, 900.0), 0.5)},
        {"step-right.wav", Finish(Step(2, 1100.0), 0.5)},
        {"bump.wav", Finish(Bump(), 0.8)},
        {"solved.wav", Finish(Chime(solved, 3, 0.12, 0.5, 1.0, 1.5), 0.7)},
        {"best.wav", Finish(Chime(best, 4, 0.1, 0.6, 2.0, 1.9), 0.7)},
        {"menu-move.wav", Finish(click, 0.3)},
        {"menu-choose.wav", Finish(choose, 0.4)},
        {"beacon.wav", Finish(ping, 0.6)},
    };
    for (const auto& sound : sounds) {
        if (!Write(folder + sound.name, sound.samples)) {
            std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), sound.name);
            return 1;
        }
    }
    return 0;
}
