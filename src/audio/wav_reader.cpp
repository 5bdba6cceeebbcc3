#include <cstring>
#include <new>

#include "audio/sound.h"
#include "image/image_data.h"
#include "platform/platform.h"

// Format notes. A WAV file is "RIFF", a length, "WAVE", then chunks: a
// four-letter name, a 32-bit little-endian length and that many bytes, plus
// a pad byte when the length is odd. "fmt " says how the samples are stored,
// "data" holds them; anything else (LIST, fact, cue) is skipped. The length
// after "RIFF" is not trusted: writers that stream leave it wrong, and the
// file's own end is what bounds every read.

namespace {

const uint16_t PCM_FORMAT = 1;
const size_t CHUNK_HEADER = 8;

struct WavLayout {
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint16_t blockAlign = 0;
    uint32_t rate = 0;
    const unsigned char* samples = nullptr;
    uint32_t frames = 0;
};

uint32_t Little(const unsigned char* p, unsigned bytes)
{
    uint32_t value = 0;
    for (unsigned k = bytes; k-- > 0;) value = value << 8 | p[k];
    return value;
}

bool IsName(const unsigned char* p, const char* name)
{
    return std::memcmp(p, name, 4) == 0;
}

SoundRefusal CheckFormat(const unsigned char* fmt, uint32_t length, WavLayout& layout)
{
    if (length < 16) return SoundRefusal::FORMAT_TOO_SHORT;
    if (Little(fmt, 2) != PCM_FORMAT) return SoundRefusal::NOT_PCM;
    layout.channels = uint16_t(Little(fmt + 2, 2));
    layout.rate = Little(fmt + 4, 4);
    layout.blockAlign = uint16_t(Little(fmt + 12, 2));
    layout.bits = uint16_t(Little(fmt + 14, 2));
    if (layout.channels != 1 && layout.channels != 2) return SoundRefusal::CHANNELS;
    if (layout.bits != 8 && layout.bits != 16) return SoundRefusal::BITS;
    if (layout.rate < MIN_WAV_RATE || layout.rate > MAX_WAV_RATE) return SoundRefusal::RATE;
    if (layout.blockAlign != layout.channels * layout.bits / 8) return SoundRefusal::BLOCK_ALIGN;
    return SoundRefusal::NONE;
}

// Walks the chunks until both "fmt " and "data" are found, in either order.
// A chunk that runs past the file's end refuses it, except "data" itself,
// whose shortfall is told as such once the format is known.
SoundRefusal ReadChunks(const unsigned char* data, size_t size, WavLayout& layout)
{
    if (size < 4 || !IsName(data, "RIFF")) return SoundRefusal::NOT_RIFF;
    if (size < 12) return SoundRefusal::CHUNK_CUT;
    if (!IsName(data + 8, "WAVE")) return SoundRefusal::NOT_WAVE;
    const unsigned char* fmt = nullptr;
    uint32_t fmtLength = 0;
    const unsigned char* samples = nullptr;
    uint32_t dataLength = 0;
    bool dataCut = false;
    size_t pos = 12;
    while (!(fmt && samples) && size - pos >= CHUNK_HEADER) {
        const unsigned char* name = data + pos;
        const uint32_t length = Little(data + pos + 4, 4);
        const size_t body = pos + CHUNK_HEADER;
        const bool fits = length <= size - body;
        if (IsName(name, "data") && !samples) {
            samples = data + body;
            dataLength = length;
            dataCut = !fits;
        } else if (!fits) {
            return SoundRefusal::CHUNK_CUT;
        } else if (IsName(name, "fmt ") && !fmt) {
            fmt = data + body;
            fmtLength = length;
        }
        if (!fits) break;
        const size_t next = body + length + (length & 1u);
        pos = next < size ? next : size;
    }
    if (!fmt) return SoundRefusal::NO_FORMAT;
    const SoundRefusal format = CheckFormat(fmt, fmtLength, layout);
    if (format != SoundRefusal::NONE) return format;
    if (!samples) return SoundRefusal::NO_DATA;
    if (dataCut) return SoundRefusal::DATA_CUT;
    if (dataLength % layout.blockAlign != 0) return SoundRefusal::PARTIAL_FRAME;
    if (dataLength == 0) return SoundRefusal::NO_SAMPLES;
    layout.samples = samples;
    layout.frames = dataLength / layout.blockAlign;
    return SoundRefusal::NONE;
}

int32_t SampleAt(const WavLayout& layout, uint32_t frame, unsigned channel)
{
    if (layout.channels == 1) channel = 0;
    const unsigned char* p = layout.samples + size_t(frame) * layout.blockAlign + channel * (layout.bits / 8u);
    if (layout.bits == 8) return (int32_t(p[0]) - 128) * 256;   // 8-bit samples are unsigned, centred on 128
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

// Linear interpolation between the two nearest source frames, in 16.16
// fixed point so both builds give the same samples. Going down from a high
// rate it only picks samples, so what lies above 24 kHz folds back; cues have
// nothing up there worth the cost of a filter.
void Resample(const WavLayout& layout, int16_t* out, uint32_t outFrames)
{
    const uint32_t last = layout.frames - 1;
    for (uint32_t i = 0; i < outFrames; ++i) {
        const uint64_t at = (uint64_t(i) * layout.rate << 16) / SOUND_RATE;
        const uint32_t frame = uint32_t(at >> 16);
        const int64_t fraction = int64_t(at & 0xFFFF);
        const uint32_t next = frame < last ? frame + 1 : last;
        for (unsigned channel = 0; channel < 2; ++channel) {
            const int64_t a = SampleAt(layout, frame, channel);
            const int64_t b = SampleAt(layout, next, channel);
            out[2 * size_t(i) + channel] = int16_t(a + (((b - a) * fraction) >> 16));
        }
    }
}

}  // namespace

const char* SoundRefusalText(SoundRefusal refusal)
{
    switch (refusal) {
    case SoundRefusal::NONE: return "";
    case SoundRefusal::CANNOT_READ: return "cannot be read";
    case SoundRefusal::NOT_RIFF: return "no RIFF signature";
    case SoundRefusal::NOT_WAVE: return "a RIFF file but not WAVE";
    case SoundRefusal::CHUNK_CUT: return "file ends inside a chunk";
    case SoundRefusal::NO_FORMAT: return "no fmt chunk";
    case SoundRefusal::FORMAT_TOO_SHORT: return "fmt chunk shorter than 16 bytes";
    case SoundRefusal::NOT_PCM: return "samples not PCM";
    case SoundRefusal::CHANNELS: return "not mono or stereo";
    case SoundRefusal::BITS: return "not 8 or 16 bits a sample";
    case SoundRefusal::RATE: return "sample rate out of range";
    case SoundRefusal::BLOCK_ALIGN: return "block align does not match the channels and bits";
    case SoundRefusal::NO_DATA: return "no data chunk";
    case SoundRefusal::DATA_CUT: return "file ends inside the samples";
    case SoundRefusal::PARTIAL_FRAME: return "samples end inside a frame";
    case SoundRefusal::NO_SAMPLES: return "no samples";
    case SoundRefusal::TOO_LONG: return "longer than 10 seconds";
    case SoundRefusal::OUT_OF_MEMORY: return "not enough memory";
    }
    return "unknown refusal";
}

SoundRefusal DecodeWav(Sound& sound, const unsigned char* data, size_t size)
{
    if (!data) size = 0;
    WavLayout layout;
    const SoundRefusal refusal = ReadChunks(data, size, layout);
    if (refusal != SoundRefusal::NONE) return refusal;
    if (layout.frames > uint64_t(MAX_SOUND_SECONDS) * layout.rate) return SoundRefusal::TOO_LONG;
    uint64_t outFrames = uint64_t(layout.frames) * SOUND_RATE / layout.rate;
    if (outFrames == 0) outFrames = 1;
    int16_t* frames = new (std::nothrow) int16_t[size_t(outFrames) * 2];
    if (!frames) return SoundRefusal::OUT_OF_MEMORY;
    Resample(layout, frames, uint32_t(outFrames));
    FreeSound(sound);
    sound.frames = frames;
    sound.frameCount = uint32_t(outFrames);
    return SoundRefusal::NONE;
}

SoundRefusal LoadSound(Sound& sound, const char* path)
{
    if (!path) return SoundRefusal::CANNOT_READ;
    char local[1024];
    if (std::strlen(path) >= sizeof local) return SoundRefusal::CANNOT_READ;
    std::strcpy(local, path);
    PlatformLocalPath(local);
    unsigned char* data = nullptr;
    size_t size = 0;
    if (!ReadImageFile(local, MAX_SOUND_FILE_BYTES, data, size)) return SoundRefusal::CANNOT_READ;
    const SoundRefusal refusal = DecodeWav(sound, data, size);
    delete[] data;
    return refusal;
}

void FreeSound(Sound& sound)
{
    delete[] sound.frames;
    sound.frames = nullptr;
    sound.frameCount = 0;
}
