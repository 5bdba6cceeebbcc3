#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "audio/sound_device.h"
#include "support/temp_folder.h"
#include "x11/alsa_output.h"

namespace {

// ALSA's own file plugin stands in for a sound card: the test's HOME points
// the default device at it, so what the game queues lands in a file.
TEST(AlsaOutput, PlaysIntoAlsasDefaultDeviceOrSaysWhyNot)
{
    TempFolder home;
    const std::string capture = home.File("capture.raw");
    std::ofstream(home.File(".asoundrc")) << "pcm.!default { type file slave.pcm \"null\" file \"" << capture
                                          << "\" format \"raw\" }\n";
    setenv("HOME", home.path.c_str(), 1);

    struct Case {
        const char* library;
        const char* device;
        const char* reason;
    };
    const Case refused[] = {
        {"libasound-absent.so.2", "default", "libasound-absent.so.2 not found"},
        {"libasound.so.2", "quorvel_no_such_device", "ALSA device quorvel_no_such_device: "},
    };
    for (const Case& c : refused) {
        char reason[160] = "";
        EXPECT_FALSE(OpenAlsaOutput(c.library, c.device, reason, sizeof reason)) << c.device;
        EXPECT_EQ(std::string(reason).rfind(c.reason, 0), 0u) << reason;
        EXPECT_EQ(AlsaRoom(), 0u);
    }

    char reason[160] = "";
    ASSERT_TRUE(OpenAlsaOutput("libasound.so.2", "default", reason, sizeof reason)) << reason;
    const uint32_t room = AlsaRoom();
    EXPECT_GT(room, 0u);
    EXPECT_LE(room, SOUND_RATE / 1000 * SOUND_DEVICE_MAX_MS) << "never more than 40 ms queued";
    std::vector<int16_t> frames(2 * size_t(room));
    for (size_t k = 0; k < frames.size(); ++k) frames[k] = int16_t(k * 7);
    QueueAlsaFrames(frames.data(), room);
    PauseAlsaOutput(true);
    EXPECT_EQ(AlsaRoom(), 0u) << "paused";
    QueueAlsaFrames(frames.data(), room);
    PauseAlsaOutput(false);
    EXPECT_GT(AlsaRoom(), 0u) << "resumed";
    EXPECT_STREQ(AlsaFailure(), "");
    CloseAlsaOutput();

    std::ifstream in(capture, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), frames.size() * 2) << "what was queued before the pause, once";
    EXPECT_EQ(std::memcmp(bytes.data(), frames.data(), bytes.size()), 0);
}

}  // namespace
