// The WAV writer of quorvel-sounds and the tests: RIFF PCM with a 16-byte
// "fmt " chunk and one "data" chunk.
#pragma once
#include <cstdint>
#include <vector>

// `samples` holds whole frames, one sample a channel in turn, as 16-bit
// values; at 8 bits each is kept to its top byte, stored unsigned as WAV
// has it. Empty for a channel count other than 1 or 2 or bits other than 8
// or 16.
std::vector<unsigned char> EncodeWav(const std::vector<int16_t>& samples, unsigned channels, unsigned bits,
                                     uint32_t rate);
