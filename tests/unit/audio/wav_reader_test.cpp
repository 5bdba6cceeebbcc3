#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "support/refusal_print.h"
#include "support/temp_folder.h"
#include "wav_writer.h"

namespace {

typedef std::vector<unsigned char> Bytes;

void PutLittle(Bytes& out, uint32_t value, unsigned bytes)
{
    for (unsigned k = 0; k < bytes; ++k) out.push_back((unsigned char)(value >> (8 * k)));
}

Bytes Chunk(const char* name, const Bytes& body, uint32_t length)
{
    Bytes out(name, name + 4);
    PutLittle(out, length, 4);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1u) out.push_back(0);
    return out;
}

Bytes Chunk(const char* name, const Bytes& body)
{
    return Chunk(name, body, uint32_t(body.size()));
}

Bytes Fmt(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t align, uint32_t bits)
{
    Bytes out;
    PutLittle(out, tag, 2);
    PutLittle(out, channels, 2);
    PutLittle(out, rate, 4);
    PutLittle(out, rate * align, 4);
    PutLittle(out, align, 2);
    PutLittle(out, bits, 2);
    return out;
}

Bytes Riff(const std::vector<Bytes>& chunks, const char* form = "WAVE")
{
    Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    for (unsigned k = 0; k < 4; ++k) out.push_back((unsigned char)form[k]);
    for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

const Bytes MONO16 = Fmt(1, 1, 48000, 2, 16);
const Bytes TWO_SAMPLES = {0x10, 0x00, 0xF0, 0xFF};

std::vector<int16_t> Decoded(const Bytes& file, SoundRefusal& refusal)
{
    Sound sound;
    refusal = DecodeWav(sound, file.data(), file.size());
    std::vector<int16_t> frames(sound.frames, sound.frames + 2 * size_t(sound.frameCount));
    FreeSound(sound);
    return frames;
}

// What each kind of file becomes: 16-bit stereo at 48 kHz.
TEST(WavReader, ReadsEachSampleLayoutAndRate)
{
    struct Case {
        const char* what;
        std::vector<int16_t> samples;
        unsigned channels, bits;
        uint32_t rate;
        std::vector<int16_t> frames;
    };
    const Case cases[] = {
        {"16-bit stereo at 48 kHz as it is", {100, -200, 32767, -32768}, 2, 16, 48000, {100, -200, 32767, -32768}},
        {"mono on both sides", {100, -200}, 1, 16, 48000, {100, 100, -200, -200}},
        {"8-bit: unsigned, centred on 128", {0, -32768, 32767}, 1, 8, 48000, {0, 0, -32768, -32768, 32512, 32512}},
        {"24 kHz: every other frame between two", {0, 1000, 3000}, 1, 16, 24000, {0, 0, 500, 500, 1000, 1000, 2000, 2000, 3000, 3000, 3000, 3000}},
        {"96 kHz: every other frame", {1, 2, 3, 4, 5, 6}, 1, 16, 96000, {1, 1, 3, 3, 5, 5}},
        {"a file too short for one frame at 48 kHz keeps one", {7}, 1, 16, 96000, {7, 7}},
    };
    for (const Case& c : cases) {
        SoundRefusal refusal;
        EXPECT_EQ(Decoded(EncodeWav(c.samples, c.channels, c.bits, c.rate), refusal), c.frames) << c.what;
        EXPECT_EQ(refusal, SoundRefusal::NONE) << c.what;
    }

    // 44.1 kHz: as many frames as the same time at 48 kHz, the first exact.
    SoundRefusal refusal;
    const std::vector<int16_t> cd = Decoded(EncodeWav(std::vector<int16_t>(44100, 300), 1, 16, 44100), refusal);
    EXPECT_EQ(cd.size(), 2u * 48000u);
    EXPECT_EQ(cd.front(), 300);
    EXPECT_EQ(cd.back(), 300);
}

TEST(WavReader, FindsItsChunksAmongOthersInEitherOrder)
{
    const Bytes layouts[] = {
        Riff({Chunk("LIST", {1, 2, 3}), Chunk("fmt ", MONO16), Chunk("data", TWO_SAMPLES)}),   // odd: padded
        Riff({Chunk("data", TWO_SAMPLES), Chunk("fmt ", MONO16)}),
        Riff({Chunk("fmt ", MONO16), Chunk("data", TWO_SAMPLES), Chunk("LIST", {1, 2}, 999)}),   // cut, but after both
        Riff({Chunk("fmt ", MONO16), Chunk("data", TWO_SAMPLES), {'x', 'y'}}),
    };
    for (const Bytes& file : layouts) {
        SoundRefusal refusal;
        EXPECT_EQ(Decoded(file, refusal), (std::vector<int16_t>{16, 16, -16, -16}));
        EXPECT_EQ(refusal, SoundRefusal::NONE);
    }
}

// Every file is an exact-size buffer, so ASan sees a read past its end.
TEST(WavReader, RefusesDamagedFilesByTheCheckThatFails)
{
    struct Case {
        const char* what;
        Bytes file;
        SoundRefusal refusal;
    };
    const Bytes data = Chunk("data", TWO_SAMPLES);
    const Case cases[] = {
        {"empty", {}, SoundRefusal::NOT_RIFF},
        {"big-endian RIFX", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, SoundRefusal::NOT_RIFF},
        {"cut before the form", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W'}, SoundRefusal::CHUNK_CUT},
        {"AVI", Riff({Chunk("fmt ", MONO16), data}, "AVI "), SoundRefusal::NOT_WAVE},
        {"a chunk longer than the file", Riff({Chunk("LIST", {1, 2}, 0xFFFFFFF0u), Chunk("fmt ", MONO16), data}),
         SoundRefusal::CHUNK_CUT},
        {"fmt longer than the file", Riff({Chunk("fmt ", MONO16, 17)}), SoundRefusal::CHUNK_CUT},
        {"no fmt", Riff({data}), SoundRefusal::NO_FORMAT},
        {"fmt of 14 bytes", Riff({Chunk("fmt ", Bytes(MONO16.begin(), MONO16.begin() + 14)), data}),
         SoundRefusal::FORMAT_TOO_SHORT},
        {"float samples", Riff({Chunk("fmt ", Fmt(3, 1, 48000, 4, 32)), data}), SoundRefusal::NOT_PCM},
        {"extensible", Riff({Chunk("fmt ", Fmt(0xFFFE, 1, 48000, 2, 16)), data}), SoundRefusal::NOT_PCM},
        {"no channels", Riff({Chunk("fmt ", Fmt(1, 0, 48000, 0, 16)), data}), SoundRefusal::CHANNELS},
        {"six channels", Riff({Chunk("fmt ", Fmt(1, 6, 48000, 12, 16)), data}), SoundRefusal::CHANNELS},
        {"24 bits", Riff({Chunk("fmt ", Fmt(1, 1, 48000, 3, 24)), data}), SoundRefusal::BITS},
        {"rate 0", Riff({Chunk("fmt ", Fmt(1, 1, 0, 2, 16)), data}), SoundRefusal::RATE},
        {"rate 400 kHz", Riff({Chunk("fmt ", Fmt(1, 1, 400000, 2, 16)), data}), SoundRefusal::RATE},
        {"block align of stereo on mono", Riff({Chunk("fmt ", Fmt(1, 1, 48000, 4, 16)), data}),
         SoundRefusal::BLOCK_ALIGN},
        {"no data", Riff({Chunk("fmt ", MONO16)}), SoundRefusal::NO_DATA},
        {"data longer than the file", Riff({Chunk("fmt ", MONO16), Chunk("data", TWO_SAMPLES, 6)}),
         SoundRefusal::DATA_CUT},
        {"data ends inside a frame", Riff({Chunk("fmt ", MONO16), Chunk("data", {1, 2, 3})}), SoundRefusal::PARTIAL_FRAME},
        {"data of no frames", Riff({Chunk("fmt ", MONO16), Chunk("data", {})}), SoundRefusal::NO_SAMPLES},
        {"eleven seconds", EncodeWav(std::vector<int16_t>(11000), 1, 8, 1000), SoundRefusal::TOO_LONG},
    };
    for (const Case& c : cases) {
        Sound sound;
        const Bytes file = c.file;
        EXPECT_EQ(DecodeWav(sound, file.data(), file.size()), c.refusal) << c.what;
        EXPECT_TRUE(sound.frames == nullptr && sound.frameCount == 0) << c.what << ": nothing half read";
        EXPECT_STRNE(SoundRefusalText(c.refusal), "") << c.what;
    }
}

TEST(WavReader, LoadsFromDiskAndEveryBundledSoundReads)
{
    Sound sound;
    TempFolder folder;
    EXPECT_EQ(LoadSound(sound, folder.File("absent.wav").c_str()), SoundRefusal::CANNOT_READ);
    std::ofstream(folder.File("empty.wav"), std::ios::binary);
    EXPECT_EQ(LoadSound(sound, folder.File("empty.wav").c_str()), SoundRefusal::CANNOT_READ);

    const char* const bundled[] = {"step-left", "step-right", "bump", "solved",
                                   "best", "menu-move", "menu-choose", "beacon"};
    for (const char* name : bundled) {
        const std::string path = std::string(QUORVEL_SOURCE_DIR) + "/data/Sounds/" + name + ".wav";
        EXPECT_EQ(LoadSound(sound, path.c_str()), SoundRefusal::NONE) << name;
        EXPECT_GT(sound.frameCount, SOUND_RATE / 100) << name;
        FreeSound(sound);
    }
}

}  // namespace
