// The mix written to a WAV file in place of a sound device (--audio-out):
// 48 kHz, 16-bit stereo PCM, the same bytes on every build.
#pragma once
#include <cstdint>
#include <cstdio>

struct SoundFile {
    std::FILE* file = nullptr;
    uint32_t dataBytes = 0;
    bool failed = false;   // a write failed, or the file reached the 4 GiB a WAV can hold
};

// False when the file cannot be made.
bool OpenSoundFile(SoundFile& out, const char* path);
void WriteSoundFile(SoundFile& out, const int16_t* frames, uint32_t count);
// Puts the lengths into the header and closes the file; false when any of
// it could not be written.
bool CloseSoundFile(SoundFile& out);
