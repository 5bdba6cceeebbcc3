/*
 * Builds a whole WAV file in memory. EncodeWav writes the RIFF header, the "fmt " fields and the
 * "data" chunk in file order, using two helpers that append little-endian integers and raw tag
 * bytes to one growing vector.
 */
#include "wav_writer.h"

#include <cstring>

// Appends the low `bytes` bytes of value, least significant first, so 16 written as 4 bytes gives
// 10 00 00 00.
static void Put(std::vector<unsigned char>& out, uint32_t value, unsigned bytes)
{
    for (unsigned k = 0; k < bytes; ++k) out.push_back((unsigned char)(value >> (8 * k)));
}

static void PutName(std::vector<unsigned char>& out, const char* name)
{
    out.insert(out.end(), name, name + std::strlen(name));
}

std::vector<unsigned char> EncodeWav(const std::vector<int16_t>& samples, unsigned channels, unsigned bits,
                                     uint32_t rate)
{
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return {};
    const uint32_t blockAlign = channels * bits / 8;
    // Samples that don't fill a whole frame are dropped: 5 stereo samples at 16 bits give 2
    // frames, or 8 bytes.
    const uint32_t dataBytes = uint32_t(samples.size() / channels * blockAlign);
    std::vector<unsigned char> out;
    PutName(out, "RIFF");
    // Counts the 36 header bytes after this field plus the data, rounded up to even.
    Put(out, 36 + dataBytes + (dataBytes & 1u), 4);
    PutName(out, "WAVEfmt ");
    Put(out, 16, 4);
    Put(out, 1, 2);   // PCM
    Put(out, channels, 2);
    Put(out, rate, 4);
    Put(out, rate * blockAlign, 4);
    Put(out, blockAlign, 2);
    Put(out, bits, 2);
    PutName(out, "data");
    Put(out, dataBytes, 4);
    for (size_t k = 0; k < samples.size() / channels * channels; ++k) {
        // The top byte is shifted from signed to unsigned, so -32768 becomes 0 and 32767 becomes
        // 255.
        if (bits == 8)
            out.push_back((unsigned char)((samples[k] >> 8) + 128));
        else
            Put(out, uint16_t(samples[k]), 2);
    }
    if (dataBytes & 1u) out.push_back(0);   // a chunk of odd length is padded
    return out;
}
