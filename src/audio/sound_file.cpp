#include "audio/sound_file.h"

#include "audio/sound.h"
#include "platform/platform.h"

namespace {

const uint32_t HEADER_BYTES = 44;
const uint32_t FRAME_BYTES = 4;

void PutLittle(unsigned char* p, uint32_t value, unsigned bytes)
{
    for (unsigned k = 0; k < bytes; ++k) p[k] = (unsigned char)(value >> (8 * k));
}

// RIFF, the 16-byte "fmt " chunk of 16-bit stereo PCM, and the head of "data".
void MakeHeader(unsigned char (&header)[HEADER_BYTES], uint32_t dataBytes)
{
    const unsigned char names[] = "RIFF    WAVEfmt ";
    for (unsigned k = 0; k < 16; ++k) header[k] = names[k];
    PutLittle(header + 4, HEADER_BYTES - 8 + dataBytes, 4);
    PutLittle(header + 16, 16, 4);
    PutLittle(header + 20, 1, 2);   // PCM
    PutLittle(header + 22, 2, 2);
    PutLittle(header + 24, SOUND_RATE, 4);
    PutLittle(header + 28, SOUND_RATE * FRAME_BYTES, 4);
    PutLittle(header + 32, FRAME_BYTES, 2);
    PutLittle(header + 34, 16, 2);
    const unsigned char data[] = "data";
    for (unsigned k = 0; k < 4; ++k) header[36 + k] = data[k];
    PutLittle(header + 40, dataBytes, 4);
}

}  // namespace

bool OpenSoundFile(SoundFile& out, const char* path)
{
    out = SoundFile{};
    out.file = PlatformOpenFile(path, "wb");
    if (!out.file) return false;
    // The lengths are filled in at the end; a run cut off before keeps a
    // header that says no samples rather than one that lies.
    unsigned char header[HEADER_BYTES];
    MakeHeader(header, 0);
    out.failed = std::fwrite(header, 1, sizeof header, out.file) != sizeof header;
    return true;
}

void WriteSoundFile(SoundFile& out, const int16_t* frames, uint32_t count)
{
    if (!out.file || out.failed) return;
    if (count > (UINT32_MAX - HEADER_BYTES - out.dataBytes) / FRAME_BYTES) {
        out.failed = true;
        return;
    }
    // Little-endian whatever the machine, a block at a time.
    unsigned char bytes[4096];
    for (uint32_t done = 0; done < count;) {
        const uint32_t block = count - done < sizeof bytes / FRAME_BYTES ? count - done : sizeof bytes / FRAME_BYTES;
        for (uint32_t i = 0; i < 2 * block; ++i) PutLittle(bytes + 2 * i, uint16_t(frames[2 * done + i]), 2);
        if (std::fwrite(bytes, FRAME_BYTES, block, out.file) != block) out.failed = true;
        done += block;
    }
    out.dataBytes += count * FRAME_BYTES;
}

bool CloseSoundFile(SoundFile& out)
{
    if (!out.file) return false;
    unsigned char header[HEADER_BYTES];
    MakeHeader(header, out.dataBytes);
    bool written = !out.failed && std::fseek(out.file, 0, SEEK_SET) == 0 &&
                   std::fwrite(header, 1, sizeof header, out.file) == sizeof header;
    written = std::fclose(out.file) == 0 && written;
    out.file = nullptr;
    return written;
}
