#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "audio/sound_clock.h"
#include "audio/sound_file.h"
#include "audio/sound_set.h"
#include "support/refusal_print.h"
#include "support/temp_folder.h"

namespace {

// What --audio-out writes reads back as the frames it was given.
TEST(SoundFile, HoldsTheFramesWrittenAsOurReaderReadsThem)
{
    TempFolder folder;
    std::vector<int16_t> frames(3000);
    for (size_t k = 0; k < frames.size(); ++k) frames[k] = int16_t(k * 21 - 31000);
    SoundFile out;
    ASSERT_TRUE(OpenSoundFile(out, folder.File("mix.wav").c_str()));
    WriteSoundFile(out, frames.data(), 1000);
    WriteSoundFile(out, frames.data() + 2000, 500);
    ASSERT_TRUE(CloseSoundFile(out));
    Sound sound;
    ASSERT_EQ(LoadSound(sound, folder.File("mix.wav").c_str()), SoundRefusal::NONE);
    EXPECT_EQ(std::vector<int16_t>(sound.frames, sound.frames + 2 * sound.frameCount), frames);
    FreeSound(sound);
    EXPECT_FALSE(OpenSoundFile(out, folder.File("no/such/folder.wav").c_str()));
}

// Each frame of the game asks for what has been heard plus 40 ms, within the device's room.
TEST(SoundClock, MixesAheadOfTheCounterByTheDevicesBufferAndNoMore)
{
    struct Frame {
        long long now;   // counter at 1000 a second
        uint32_t room, due;
    };
    const Frame frames[] = {
        {5000, 100000, 1920},   // starting: 40 ms ahead
        {5000, 100000, 0},      // nothing heard since
        {5010, 100000, 480},    // 10 ms heard
        {5020, 100, 100},       // the device has less room
        {5021, 100000, 428},    // the rest of what is due
        {9000, 100000, 1920},   // a stall: 4 s are not made up
    };
    SoundClock clock;
    for (const Frame& f : frames) EXPECT_EQ(FramesDue(clock, f.now, 1000, f.room), f.due) << f.now;
}

// The bundled sounds all read, but for the one gone and the one damaged.
TEST(SoundSet, AFileMissingOrRefusedSilencesItsCueOnly)
{
    TempFolder folder;
    const std::string bundled = std::string(QUORVEL_SOURCE_DIR) + "/data/Sounds/";
    for (unsigned cue = 0; cue < CUE_COUNT; ++cue)
        std::filesystem::copy_file(bundled + CueFileName(Cue(cue)), folder.File(CueFileName(Cue(cue))));
    std::filesystem::remove(folder.File("bump.wav"));
    std::ofstream(folder.File("beacon.wav"), std::ios::binary | std::ios::trunc) << "RIFF";
    SoundSet set;
    SoundRefusal refusals[CUE_COUNT];
    LoadSoundSet(set, folder.Prefix().c_str(), refusals);
    for (unsigned cue = 0; cue < CUE_COUNT; ++cue) {
        const SoundRefusal expected =
            cue == CUE_BUMP ? SoundRefusal::CANNOT_READ : cue == CUE_BEACON ? SoundRefusal::CHUNK_CUT : SoundRefusal::NONE;
        EXPECT_EQ(refusals[cue], expected) << CueFileName(Cue(cue));
        EXPECT_EQ(set.sounds[cue].frameCount > 0, expected == SoundRefusal::NONE) << CueFileName(Cue(cue));
    }
    Mixer mixer;
    PlayCue(mixer, set, FlowCue(CUE_BUMP));
    EXPECT_EQ(mixer.voices[0].sound, nullptr) << "a silent cue takes no voice";
    PlayCue(mixer, set, FlowCue(CUE_SOLVED));
    EXPECT_EQ(mixer.voices[0].sound, &set.sounds[CUE_SOLVED]);
    FreeSoundSet(set);
}

}  // namespace
