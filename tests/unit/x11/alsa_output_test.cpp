/*
 * Checks the ALSA output from end to end. A library name that cannot be loaded fails with a
 * reason, and so does a device ALSA does not know. Then the default device, pointed by a per-test
 * .asoundrc at ALSA's file plugin, takes one full room of frames and refuses more while paused.
 * Afterwards the capture file holds exactly those bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "platform/platform.h"
#include "support/temp_folder.h"
#include "x11/alsa_output.h"

namespace {

// ALSA's own file plugin stands in for a sound card: the test's HOME points
// the default device at it, so what the game queues lands in a file.
TEST(AlsaOutput, PlaysIntoAlsasDefaultDeviceOrSaysWhyNot)
{
    TempFolder home;
    // The file plugin writes the raw interleaved samples to capture.raw and passes them on to the
    // null device, so no sound card is needed.
    std::ofstream(home.File(".asoundrc")) << "pcm.!default { type file slave.pcm \"null\" file \""
                                          << home.File("capture.raw") << "\" format \"raw\" }\n";
    // ALSA finds the .asoundrc through HOME, so HOME is changed before the first open below.
    setenv("HOME", home.path.c_str(), 1);
    char reason[160] = "";
    EXPECT_FALSE(OpenAlsaOutput("libasound-absent.so.2", "default", reason, sizeof reason));
    EXPECT_STREQ(reason, "libasound-absent.so.2 not found");
    EXPECT_FALSE(OpenAlsaOutput("libasound.so.2", "quorvel_none", reason, sizeof reason));
    EXPECT_EQ(std::string(reason).rfind("ALSA device quorvel_none: ", 0), 0u) << reason;
    EXPECT_EQ(AlsaRoom(), 0u);

    ASSERT_TRUE(OpenAlsaOutput("libasound.so.2", "default", reason, sizeof reason)) << reason;
    const uint32_t room = AlsaRoom();
    EXPECT_GT(room, 0u);
    EXPECT_LE(room, SOUND_RATE / 1000 * SOUND_DEVICE_MAX_MS) << "never more than 40 ms queued";
    // Two samples per frame, so the vector holds room stereo frames. The k * 7 ramp makes a
    // misplaced or repeated byte show up in the memcmp.
    std::vector<int16_t> frames(2 * size_t(room));
    for (size_t k = 0; k < frames.size(); ++k) frames[k] = int16_t(k * 7);
    QueueAlsaFrames(frames.data(), room);
    PauseAlsaOutput(true);
    EXPECT_EQ(AlsaRoom(), 0u) << "paused";
    QueueAlsaFrames(frames.data(), room);   // not taken
    PauseAlsaOutput(false);
    EXPECT_GT(AlsaRoom(), 0u) << "resumed";
    EXPECT_STREQ(AlsaFailure(), "");
    CloseAlsaOutput();

    std::ifstream in(home.File("capture.raw"), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file is read only after CloseAlsaOutput. A size of exactly one room's samples shows that
    // the frames offered while paused never reached it.
    ASSERT_EQ(bytes.size(), frames.size() * 2) << "what was queued before the pause, once";
    EXPECT_EQ(std::memcmp(bytes.data(), frames.data(), bytes.size()), 0);
}

}  // namespace
