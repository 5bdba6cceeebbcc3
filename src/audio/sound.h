// A sound as the mixer plays it, and the one reader that makes one from a
// WAV file: RIFF with PCM samples of 8 or 16 bits, mono or stereo, at any
// rate, turned into 16-bit stereo at the mixer's rate.
#pragma once
#include <cstddef>
#include <cstdint>

const uint32_t SOUND_RATE = 48000;   // frames a second, everywhere after the reader
// Cues are short; a long file is a mistake, and this keeps it from taking
// memory the game needs (10 s of 48 kHz stereo is under 2 MiB).
const uint32_t MAX_SOUND_SECONDS = 10;
const size_t MAX_SOUND_FILE_BYTES = 16u << 20;
// Rates a WAV may give: below the lowest nothing is worth hearing, above the
// highest no ordinary file goes.
const uint32_t MIN_WAV_RATE = 1000;
const uint32_t MAX_WAV_RATE = 384000;

// `frames` holds frameCount frames of left then right sample; the reader
// that succeeds hands it to the caller, who releases it with FreeSound.
struct Sound {
    int16_t* frames = nullptr;
    uint32_t frameCount = 0;
};

// One value per check that can refuse a file.
enum class SoundRefusal : uint8_t {
    NONE = 0,
    CANNOT_READ,        // missing, unreadable, empty or over MAX_SOUND_FILE_BYTES
    NOT_RIFF,           // no "RIFF" at the start
    NOT_WAVE,           // a RIFF file of another form
    CHUNK_CUT,          // the file ends inside the RIFF header or a chunk other than "data"
    NO_FORMAT,          // no "fmt " chunk
    FORMAT_TOO_SHORT,   // "fmt " shorter than its 16 bytes
    NOT_PCM,            // compressed or floating-point samples
    CHANNELS,           // not 1 or 2 channels
    BITS,               // not 8 or 16 bits a sample
    RATE,               // outside MIN_WAV_RATE..MAX_WAV_RATE
    BLOCK_ALIGN,        // bytes a frame not channels x bits / 8
    NO_DATA,            // no "data" chunk
    DATA_CUT,           // the file ends before the samples the "data" chunk announces
    PARTIAL_FRAME,      // the samples end inside a frame
    NO_SAMPLES,         // a "data" chunk of no frames
    TOO_LONG,           // longer than MAX_SOUND_SECONDS
    OUT_OF_MEMORY,
};

const char* SoundRefusalText(SoundRefusal refusal);

// Reads a whole WAV file held in memory; `sound` changes only on success.
SoundRefusal DecodeWav(Sound& sound, const unsigned char* data, size_t size);
// The same for a file on disk, the path in the game's spelling ("Sounds\\bump.wav").
SoundRefusal LoadSound(Sound& sound, const char* path);
void FreeSound(Sound& sound);
