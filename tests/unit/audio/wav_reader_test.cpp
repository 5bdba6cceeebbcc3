/*
 * Drives DecodeWav with RIFF files built byte by byte: Le packs little-endian fields, Chunk and
 * Riff wrap them, Fmt makes a 16-byte format body, and EncodeWav gives whole files. The first test
 * checks that each accepted layout comes out as interleaved 16-bit stereo at SOUND_RATE. The
 * second checks that each damaged file is refused by the check it breaks and leaves the Sound
 * empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/sound.h"
#include "support/refusal_print.h"
#include "wav_writer.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Little-endian fields, each a value and its size in bytes.
Bytes Le(std::initializer_list<std::pair<uint32_t, unsigned>> fields)
{
    Bytes out;
    for (const auto& field : fields)
        for (unsigned k = 0; k < field.second; ++k) out.push_back((unsigned char)(field.first >> (8 * k)));
    return out;
}

// A chunk claiming `length` bytes (its own unless given), padded to an even size.
Bytes Chunk(const char* name, const Bytes& body, int64_t length = -1)
{
    Bytes out(name, name + 4);
    // A non-negative length replaces the real size, so a chunk can claim more bytes than it
    // carries; 0xFFFFFFF0 in the refusal cases passes through unchanged as a uint32_t.
    const Bytes size = Le({{uint32_t(length < 0 ? int64_t(body.size()) : length), 4}});
    out.insert(out.end(), size.begin(), size.end());
    out.insert(out.end(), body.begin(), body.end());
    // The pad byte follows odd bodies but is not counted in the size field. A reader must skip it
    // to find the next chunk, which the three-byte LIST case relies on.
    if (body.size() & 1u) out.push_back(0);
    return out;
}

Bytes Riff(const std::vector<Bytes>& chunks, const char* form = "WAVE")
{
    // The RIFF size field stays zero in every file built here, and the accepted cases still
    // decode.
    Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    for (unsigned k = 0; k < 4; ++k) out.push_back((unsigned char)form[k]);
    for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

Bytes Fmt(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t align, uint32_t bits)
{
    // Byte rate is rate * align. The fields total 2+2+4+4+2+2 = 16 bytes, the size that the
    // 14-byte refusal case falls short of.
    return Le({{tag, 2}, {channels, 2}, {rate, 4}, {rate * align, 4}, {align, 2}, {bits, 2}});
}

const Bytes MONO16 = Fmt(1, 1, 48000, 2, 16);
const Bytes DATA = Chunk("data", {0x10, 0x00, 0xF0, 0xFF});   // 16, then -16

// Every file is read from an exact-size buffer, so ASan sees a read past its end.
TEST(WavReader, MakesEachLayoutAndRate48kHzStereo)
{
    struct Case {
        const char* what;
        Bytes file;
        std::vector<int16_t> frames;
    };
    // The 8-bit case expects 32767 back as 32512, which is (255 - 128) * 256. At 24 kHz each pair
    // of input frames gets a midpoint, so 0 and 1000 give 500, and the last frame is repeated.
    const Case cases[] = {
        {"16-bit stereo at 48 kHz as it is", EncodeWav({100, -200, 32767, -32768}, 2, 16, 48000),
         {100, -200, 32767, -32768}},
        {"mono on both sides", EncodeWav({100, -200}, 1, 16, 48000), {100, 100, -200, -200}},
        {"8-bit: unsigned about 128", EncodeWav({0, -32768, 32767}, 1, 8, 48000), {0, 0, -32768, -32768, 32512, 32512}},
        {"24 kHz: a frame between each two", EncodeWav({0, 1000, 3000}, 1, 16, 24000),
         {0, 0, 500, 500, 1000, 1000, 2000, 2000, 3000, 3000, 3000, 3000}},
        {"96 kHz: every other frame", EncodeWav({1, 2, 3, 4, 5, 6}, 1, 16, 96000), {1, 1, 3, 3, 5, 5}},
        {"less than one frame at 48 kHz keeps one", EncodeWav({7}, 1, 16, 96000), {7, 7}},
        {"a LIST of odd length first", Riff({Chunk("LIST", {1, 2, 3}), Chunk("fmt ", MONO16), DATA}),
         {16, 16, -16, -16}},
        {"data before fmt", Riff({DATA, Chunk("fmt ", MONO16)}), {16, 16, -16, -16}},
        {"a cut chunk after both", Riff({Chunk("fmt ", MONO16), DATA, Chunk("LIST", {1, 2}, 999)}), {16, 16, -16, -16}},
        {"stray bytes at the end", Riff({Chunk("fmt ", MONO16), DATA, {'x', 'y'}}), {16, 16, -16, -16}},
    };
    for (const Case& c : cases) {
        Sound sound;
        const Bytes file = c.file;
        EXPECT_EQ(DecodeWav(sound, file.data(), file.size()), SoundRefusal::NONE) << c.what;
        EXPECT_EQ(std::vector<int16_t>(sound.frames, sound.frames + 2 * sound.frameCount), c.frames) << c.what;
        FreeSound(sound);
    }
    // 44.1 kHz: as many frames as the same time takes at 48 kHz.
    Sound sound;
    // 44100 mono frames at 44.1 kHz make one second, so SOUND_RATE frames are expected. The last
    // right sample checks that the end was filled with 300.
    const Bytes second = EncodeWav(std::vector<int16_t>(44100, 300), 1, 16, 44100);
    ASSERT_EQ(DecodeWav(sound, second.data(), second.size()), SoundRefusal::NONE);
    EXPECT_EQ(sound.frameCount, SOUND_RATE);
    EXPECT_EQ(sound.frames[2 * SOUND_RATE - 1], 300);
    FreeSound(sound);
}

TEST(WavReader, RefusesDamagedFilesByTheCheckThatFails)
{
    struct Case {
        const char* what;
        Bytes file;
        SoundRefusal refusal;
    };
    // Each case changes one thing in an otherwise valid file, so the expected refusal names the
    // failing check. The block-align case gives 4 where one 16-bit channel needs 2, and eleven
    // seconds is 11000 samples at 1000 Hz.
    const Case cases[] = {
        {"empty", {}, SoundRefusal::NOT_RIFF},
        {"big-endian RIFX", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, SoundRefusal::NOT_RIFF},
        {"cut before the form", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W'}, SoundRefusal::CHUNK_CUT},
        {"AVI", Riff({Chunk("fmt ", MONO16), DATA}, "AVI "), SoundRefusal::NOT_WAVE},
        {"a chunk longer than the file", Riff({Chunk("LIST", {1, 2}, 0xFFFFFFF0u), Chunk("fmt ", MONO16), DATA}),
         SoundRefusal::CHUNK_CUT},
        {"fmt longer than the file", Riff({Chunk("fmt ", MONO16, 17)}), SoundRefusal::CHUNK_CUT},
        {"no fmt", Riff({DATA}), SoundRefusal::NO_FORMAT},
        {"fmt of 14 bytes", Riff({Chunk("fmt ", Bytes(MONO16.begin(), MONO16.begin() + 14)), DATA}),
         SoundRefusal::FORMAT_TOO_SHORT},
        {"float samples", Riff({Chunk("fmt ", Fmt(3, 1, 48000, 4, 32)), DATA}), SoundRefusal::NOT_PCM},
        {"extensible", Riff({Chunk("fmt ", Fmt(0xFFFE, 1, 48000, 2, 16)), DATA}), SoundRefusal::NOT_PCM},
        {"no channels", Riff({Chunk("fmt ", Fmt(1, 0, 48000, 0, 16)), DATA}), SoundRefusal::CHANNELS},
        {"six channels", Riff({Chunk("fmt ", Fmt(1, 6, 48000, 12, 16)), DATA}), SoundRefusal::CHANNELS},
        {"24 bits", Riff({Chunk("fmt ", Fmt(1, 1, 48000, 3, 24)), DATA}), SoundRefusal::BITS},
        {"rate 0", Riff({Chunk("fmt ", Fmt(1, 1, 0, 2, 16)), DATA}), SoundRefusal::RATE},
        {"rate 400 kHz", Riff({Chunk("fmt ", Fmt(1, 1, 400000, 2, 16)), DATA}), SoundRefusal::RATE},
        {"stereo's block align on mono", Riff({Chunk("fmt ", Fmt(1, 1, 48000, 4, 16)), DATA}),
         SoundRefusal::BLOCK_ALIGN},
        {"no data", Riff({Chunk("fmt ", MONO16)}), SoundRefusal::NO_DATA},
        {"data longer than the file", Riff({Chunk("fmt ", MONO16), Chunk("data", {1, 2, 3, 4}, 6)}),
         SoundRefusal::DATA_CUT},
        {"data ends inside a frame", Riff({Chunk("fmt ", MONO16), Chunk("data", {1, 2, 3})}),
         SoundRefusal::PARTIAL_FRAME},
        {"data of no frames", Riff({Chunk("fmt ", MONO16), Chunk("data", {})}), SoundRefusal::NO_SAMPLES},
        {"eleven seconds", EncodeWav(std::vector<int16_t>(11000), 1, 8, 1000), SoundRefusal::TOO_LONG},
    };
    for (const Case& c : cases) {
        Sound sound;
        const Bytes file = c.file;
        EXPECT_EQ(DecodeWav(sound, file.data(), file.size()), c.refusal) << c.what;
        // A refused file must not leave a partly filled buffer for the caller to free or play.
        EXPECT_TRUE(sound.frames == nullptr && sound.frameCount == 0) << c.what << ": nothing half read";
    }
}

}  // namespace
