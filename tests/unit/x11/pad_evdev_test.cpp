/*
 * Exercises the evdev pad reader against a temporary folder named by QUORVEL_INPUT_DIR, where
 * plain files of input_event records act as device nodes. Append builds such files, Event fills
 * one record, and Notes drains the reader's queue of text notes. The test polls with rising
 * millisecond times to check which node is chosen and how presses and axes land in PadState. It
 * also checks how a removed node is dropped and later found again.
 */
#include <gtest/gtest.h>

#include <linux/input.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "x11/pad_evdev.h"

namespace {

void Append(const std::string& path, const std::vector<input_event>& events)
{
    // Append mode adds the new records after the ones already written, so each call supplies the
    // events for the next poll.
    std::ofstream(path, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(events.data()), std::streamsize(events.size() * sizeof(input_event)));
}

input_event Event(unsigned type, unsigned code, int value)
{
    input_event event = {};
    event.type = type;
    event.code = code;
    event.value = value;
    return event;
}

std::vector<std::string> Notes()
{
    std::vector<std::string> notes;
    char text[640];
    while (TakeEvdevNote(text, sizeof text)) notes.push_back(text);
    return notes;
}

// The folder of the tests' input nodes: one that cannot be opened, one that
// is no pad, and a file of records standing in for a pad, found in the
// nodes' number order, read, pulled out and plugged in again.
TEST(EvdevPad, FindsReadsAndLetsGoOfTheFirstPadInTheFolder)
{
    TempFolder folder;
    setenv("QUORVEL_INPUT_DIR", folder.path.c_str(), 1);
    // Drops any pad left open earlier, so the search starts in the new folder.
    CloseEvdevPad();
    ASSERT_EQ(symlink("nowhere", folder.File("event0").c_str()), 0);
    std::filesystem::create_directory(folder.path / "event1");
    const std::string pad = folder.File("event10");
    Append(pad, {Event(EV_KEY, BTN_SOUTH, 1), Event(EV_KEY, BTN_SOUTH, 0), Event(EV_ABS, ABS_Y, -32768),
                 Event(EV_ABS, ABS_HAT0Y, -1), Event(EV_ABS, ABS_RZ, 255), Event(EV_SYN, SYN_REPORT, 0)});
    PadState state;
    ASSERT_TRUE(PollEvdevPad(0, state));
    EXPECT_EQ(Notes(), (std::vector<std::string>{"unreadable=" + folder.File("event0") +
                                                     " reason=No-such-file-or-directory",
                                                 "found=" + pad}));
    // BTN_SOUTH went down and up within the records, so it shows only in tapped. The hat at -1
    // means up and is still held, so it is in both.
    EXPECT_EQ(state.tapped, 1u << PAD_SOUTH | 1u << PAD_DPAD_UP) << "pressed and let go between two polls";
    EXPECT_EQ(state.buttons, 1u << PAD_DPAD_UP);
    // Negating -32768 gives 32768, one past the int16 range, so 32767 is expected.
    EXPECT_EQ(state.leftY, 32767) << "up is negative in evdev";
    EXPECT_EQ(state.rightTrigger, 255);

    Append(pad, {Event(EV_ABS, ABS_HAT0Y, 0), Event(EV_ABS, ABS_X, 16384)});
    ASSERT_TRUE(PollEvdevPad(500, state));
    EXPECT_EQ(state.tapped, 0u) << "a press is told once";
    EXPECT_EQ(state.buttons, 0u);
    EXPECT_EQ(state.leftX, 16384);
    EXPECT_TRUE(Notes().empty()) << "an unreadable node is told once";

    std::remove(pad.c_str());
    // Times are in milliseconds. At 999 the removed node has not been noticed yet; at 1000 it has.
    EXPECT_TRUE(PollEvdevPad(999, state)) << "checked once a second";
    EXPECT_FALSE(PollEvdevPad(1000, state));
    EXPECT_EQ(state.leftY, 0) << "a pad pulled out holds nothing";
    EXPECT_EQ(Notes(), std::vector<std::string>{"lost=" + pad});

    Append(pad, {});
    // After the loss at 1000, the folder is searched at most once a second, so the node recreated
    // before 1999 is found only at 2000.
    EXPECT_FALSE(PollEvdevPad(1999, state)) << "searched for once a second";
    EXPECT_TRUE(PollEvdevPad(2000, state));
    EXPECT_EQ(state.leftY, 0) << "a pad plugged in again starts at rest";
    CloseEvdevPad();
    unsetenv("QUORVEL_INPUT_DIR");
}

}  // namespace
