#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound.h"
#include "platform/platform.h"

// Under Wine without a sound card waveOut refuses to open; with one (or
// ALSA's file plugin behind Wine) it plays. Nothing waits either way.
TEST(SoundWin32, OpensWaveOutOrSaysWhyAndNeverWaits)
{
    char reason[160] = "";
    if (!OpenSoundDevice(reason, sizeof reason)) {
        EXPECT_EQ(std::string(reason).rfind("waveOut open: ", 0), 0u) << reason;
        EXPECT_EQ(SoundDeviceRoom(), 0u);
        return;
    }
    const uint32_t room = SoundDeviceRoom();
    EXPECT_EQ(room, SOUND_RATE / 1000 * SOUND_DEVICE_MAX_MS);
    const std::vector<int16_t> frames(2 * size_t(room) + 200, 0);
    QueueSoundFrames(frames.data(), room + 100);   // beyond the room: the rest is dropped
    PauseSoundDevice(true);
    EXPECT_EQ(SoundDeviceRoom(), 0u);
    PauseSoundDevice(false);
    EXPECT_EQ(SoundDeviceRoom(), room) << "the queue was dropped at the pause";
    EXPECT_STREQ(SoundDeviceFailure(), "");
    CloseSoundDevice();
}
