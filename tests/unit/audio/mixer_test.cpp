/*
 * Checks the mixer's arithmetic on interleaved stereo 16-bit frames: how the mixer's volume, a
 * cue's loudness and pan scale each side of one voice, how several voices add and clip, and when
 * voices end or are taken over. Held keeps the sample storage beside the Sound that points into
 * it, and Mix runs MixFrames into a fresh buffer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/mixer.h"

namespace {

// A sound of `frames` frames, every sample `value`.
struct Held {
    std::vector<int16_t> samples;
    Sound sound;
    // samples is declared before sound, so it is built first and data() already points at its 2 *
    // frames interleaved samples when sound takes it.
    Held(uint32_t frames, int16_t value) : samples(2 * size_t(frames), value), sound{samples.data(), frames} {}
};

std::vector<int16_t> Mix(Mixer& mixer, uint32_t frames)
{
    // The buffer starts at 12345 rather than zero, so a sample the mixer leaves unwritten cannot
    // pass for silence.
    std::vector<int16_t> out(2 * size_t(frames), 12345);
    MixFrames(mixer, out.data(), frames);
    return out;
}

// One voice's first frame, left and right.
TEST(Mixer, VolumeLoudnessAndPanScaleEachSide)
{
    struct Case {
        const char* what;
        uint32_t volume, loudness;
        int32_t pan;
        int16_t sample, left, right;
    };
    // Pan 50 keeps the right side whole and scales the left by half, so 1000 becomes 500, as the
    // half-right row expects.
    const Case cases[] = {
        {"everything full: the sound as it is", 100, 100, 0, 1000, 1000, 1000},
        {"negative samples as they are", 100, 100, 0, -32768, -32768, -32768},
        {"full left", 100, 100, PAN_LEFT, 1000, 1000, 0},
        {"full right", 100, 100, PAN_RIGHT, 1000, 0, 1000},
        {"half right: the left side at half", 100, 100, 50, 1000, 500, 1000},
        {"beyond full left is full left", 100, 100, -500, 1000, 1000, 0},
        {"the player's volume at half", 50, 100, 0, 1000, 500, 500},
        {"the cue's loudness at half", 100, 50, 0, 1000, 500, 500},
        {"volume 0", 0, 100, 0, 32767, 0, 0},
        {"loudness 0", 100, 0, 0, 32767, 0, 0},
        {"volume beyond 100 is 100", 250, 100, 0, 1000, 1000, 1000},
    };
    for (const Case& c : cases) {
        Mixer mixer;
        mixer.volume = c.volume;
        Held held(4, c.sample);
        StartVoice(mixer, held.sound, c.loudness, c.pan);
        const std::vector<int16_t> out = Mix(mixer, 1);
        EXPECT_EQ(out[0], c.left) << c.what;
        EXPECT_EQ(out[1], c.right) << c.what;
    }
}

TEST(Mixer, VoicesAddUpClipAndEndAndTheLongestPlayingGivesWay)
{
    Mixer mixer;
    mixer.volume = 100;
    Held loud(1000, 30000), quiet(1000, -30000);
    // Four voices of 30000 on the left sum to 120000, and four of -30000 on the right sum to
    // -120000; the expected pair shows each side clipped to the 16-bit range.
    for (int k = 0; k < 4; ++k) StartVoice(mixer, loud.sound, 100, PAN_LEFT);
    for (int k = 0; k < 4; ++k) StartVoice(mixer, quiet.sound, 100, PAN_RIGHT);
    EXPECT_EQ(Mix(mixer, 1), (std::vector<int16_t>{32767, -32768})) << "clipped, not wrapped";
    mixer.volume = 0;
    for (int16_t sample : Mix(mixer, 600)) EXPECT_EQ(sample, 0) << "eight at full under volume 0";

    StopVoices(mixer);
    mixer.volume = 100;
    Held shortSound(700, 1000);   // more than one block of mixing
    StartVoice(mixer, shortSound.sound, 100, 0);
    StartVoice(mixer, shortSound.sound, 100, 0);
    const std::vector<int16_t> out = Mix(mixer, 1000);
    EXPECT_EQ(out[2 * 699], 2000);
    EXPECT_EQ(out[2 * 700], 0) << "silence after the sound's end";
    EXPECT_EQ(mixer.voices[0].sound, nullptr) << "the voice is free again";

    Held old(100000, 1), young(100000, 10), newest(100000, 1000), empty(0, 0);
    StartVoice(mixer, old.sound, 100, 0);
    Mix(mixer, 10);
    for (unsigned k = 1; k < MAX_VOICES; ++k) StartVoice(mixer, young.sound, 100, 0);
    // With the old voice and seven young ones playing, every voice is busy. The expected sum 7 *
    // 10 + 1000 shows that the old voice, which has played longest after the 10 mixed frames, is
    // the one replaced.
    StartVoice(mixer, newest.sound, 100, 0);   // a ninth: the oldest makes room
    StartVoice(mixer, empty.sound, 100, 0);    // no frames: no voice taken
    EXPECT_EQ(Mix(mixer, 1)[0], 7 * 10 + 1000);
}

}  // namespace
