#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game_flow.h"
#include "game/tick_pacing.h"
#include "game/unfinished_run.h"
#include "platform/keys.h"
#include "png_writer.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include "null/null_platform.h"

namespace {

Game game;
const long long FREQUENCY = 1000000;
const PlatformRect WINDOW = {100, 50, 741, 531};   // centre (420, 290)

// An open room of 14 x 14 cells inside its walls: start in the middle, the goal in a corner.
void WriteRoom(const char* name)
{
    const int32_t side = 16;
    std::vector<unsigned char> pixels(size_t(side * side * 3), 240);
    for (int32_t r = 0; r < side; ++r)
        for (int32_t c = 0; c < side; ++c) {
            unsigned char grey = 240;
            if (r == 0 || c == 0 || r == side - 1 || c == side - 1) grey = 0;
            if (r == 8 && c == 8) grey = 80;
            if (r == 1 && c == 1) grey = 160;
            std::fill_n(&pixels[size_t(r * side + c) * 3], 3, grey);
        }
    ASSERT_TRUE(WriteFileBytes(name, EncodeBmp({side, side, 3, pixels.data()})));
}

class UnfinishedRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path);
        ASSERT_TRUE(WriteFileBytes("Palette.txt", {'w', '0', ' ', '0', ' ', '0', '\n', 's', '8', '0', ' ', '8', '0', ' ',
                                                   '8', '0', '\n', 'g', '1', '6', '0', ' ', '1', '6', '0', ' ', '1',
                                                   '6', '0', '\n'}));
        WriteRoom("room.bmp");
        NewProcess();
        PlatformFakeSetWindowRect(&WINDOW);
    }
    void TearDown() override
    {
        ReleaseLabyrinth(game.labyrinth);
        ResetGameState(game);
        PlatformFakeSetWindowRect(nullptr);
        std::filesystem::current_path(previous);
    }
    // What a new start of the game finds: the list, and nothing else of the last process.
    static void NewProcess()
    {
        ResetGameState(game);
        game.labyrinthList.count = 1;
        std::snprintf(game.labyrinthList.paths[0], LABYRINTH_PATH_SIZE, "room.bmp");
    }
    static bool Kept() { return std::filesystem::exists(std::filesystem::path("Replays") / UNFINISHED_RUN_NAME); }

    TempFolder folder;
    std::filesystem::path previous;
};

// Frames at `fps` until the run has ticked `until` times, with the keys held
// as they are; the mouse wanders over the first ticks.
void PlayUntil(uint32_t until, uint32_t fps, TickClock& clock, long long& now)
{
    while (game.flow.run.ticks < until) {
        now += FREQUENCY / fps;
        const uint32_t t = game.flow.run.ticks;
        if (t < 60) PlatformFakeSetCursorPos(420 + int(t % 7) - 3, 290 + int(t % 5) - 2);
        StartKeyFrame(game.keys);
        const uint32_t due = TakeTicks(clock, now, game.settings.speedLimitMs, 25);
        RunPlayTicks(game, std::min(due, until - game.flow.run.ticks));
        ASSERT_TRUE(IsPlaying(game)) << "the room's goal is out of the way";
    }
}

void Hold()
{
    NoteKeyEvent(game.keys, KEY_UP, true);
    NoteKeyEvent(game.keys, KEY_LEFT, true);
}

std::vector<unsigned char> Recording()
{
    std::vector<unsigned char> bytes;
    EncodeReplay(game.flow.run.recording, bytes);
    return bytes;
}

// Quit at tick 97, started again: the same place, heading and time as if the
// run had never stopped, then and 400 ticks on, at any frame rate.
TEST_F(UnfinishedRun, ResumedGoesOnBitForBitAsNeverStopped)
{
    const uint32_t STOP = 97;
    const uint32_t END = 497;
    for (uint32_t fps : {5u, 17u, 1000u}) {
        SCOPED_TRACE(fps);
        NewProcess();
        long long now = 0;
        TickClock clock;
        StartTickClock(clock, FREQUENCY, now);
        ASSERT_TRUE(StartListedLabyrinth(game, 0));
        Hold();
        PlayUntil(STOP, fps, clock, now);
        const Player atStop = game.player;
        const uint32_t msAtStop = game.flow.run.solveTimeMs;
        const std::vector<uint64_t> walkedAtStop = game.map.walked;
        PlayUntil(END, fps, clock, now);
        const Player atEnd = game.player;
        const std::vector<unsigned char> whole = Recording();

        NewProcess();
        StartTickClock(clock, FREQUENCY, now = 0);
        ASSERT_TRUE(StartListedLabyrinth(game, 0));
        Hold();
        PlayUntil(STOP, fps, clock, now);
        game.flow.screen = SCREEN_MAIN_MENU;   // Escape, then F12
        ASSERT_EQ(KeepUnfinishedRun(game), WriteRefusal::NONE);

        NewProcess();
        ASSERT_TRUE(ResumeUnfinishedRun(game));
        EXPECT_EQ(game.flow.screen, SCREEN_MAIN_MENU);
        EXPECT_TRUE(game.flow.labyrinthInProgress);
        EXPECT_EQ(std::memcmp(&game.player, &atStop, sizeof atStop), 0);
        EXPECT_EQ(game.flow.run.ticks, STOP);
        EXPECT_EQ(game.flow.run.solveTimeMs, msAtStop);
        EXPECT_EQ(game.map.walked, walkedAtStop) << "the map of the cells walked";
        NoteKeyEvent(game.keys, KEY_ESCAPE, true);
        StartKeyFrame(game.keys);
        HandleFlowKeys(game);
        NoteKeyEvent(game.keys, KEY_ESCAPE, false);
        ASSERT_TRUE(IsPlaying(game));
        StartTickClock(clock, FREQUENCY, now);
        Hold();
        PlayUntil(END, fps, clock, now);
        EXPECT_EQ(std::memcmp(&game.player, &atEnd, sizeof atEnd), 0);
        EXPECT_EQ(Recording(), whole) << "the replay goes from the labyrinth's start";
        EXPECT_TRUE(Kept()) << "until the run ends";
        FinishLabyrinth(game);
        EXPECT_FALSE(Kept());
    }
}

TEST_F(UnfinishedRun, AFileThatCannotBeResumedIsDroppedWithAWord)
{
    ASSERT_TRUE(StartListedLabyrinth(game, 0));
    NoteKeyEvent(game.keys, KEY_UP, true);
    for (int k = 0; k < 30; ++k) RunPlayTicks(game, 1);
    Replay good = game.flow.run.recording;
    std::vector<unsigned char> goodBytes;
    EncodeReplay(good, goodBytes);
    Replay otherPicture = good;
    otherPicture.labyrinthHash ^= 1;
    Replay otherSpeed = good;
    otherSpeed.speedLimitMs += 5;
    Replay pastTheGoal = good;   // straight up from the start, then west: the goal at (1, 1)
    pastTheGoal.ticks.assign(2000, TickInput{1u << ACTION_FORWARD, 0, 0});
    pastTheGoal.ticks.insert(pastTheGoal.ticks.begin() + 1000, 1, TickInput{1u << ACTION_TURN_LEFT, 0, 0});
    for (int k = 0; k < 29; ++k) pastTheGoal.ticks.insert(pastTheGoal.ticks.begin() + 1000, 1, TickInput{1u << ACTION_TURN_LEFT, 0, 0});
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* said;
    };
    auto encoded = [](const Replay& replay) {
        std::vector<unsigned char> bytes;
        EncodeReplay(replay, bytes);
        return bytes;
    };
    std::vector<unsigned char> cut(goodBytes.begin(), goodBytes.end() - 1);
    std::vector<unsigned char> flipped = goodBytes;
    flipped[20] ^= 0x10;
    const Case cases[] = {
        {"cut short", cut, "The unfinished run could not be resumed: damaged"},
        {"a byte changed", flipped, "The unfinished run could not be resumed: damaged"},
        {"no replay", {'Q', 'R', 'P', '9', 0, 0}, "The unfinished run could not be resumed: not a replay"},
        {"the picture changed since", encoded(otherPicture), "The unfinished run of room.bmp no longer fits its picture"},
        {"another Speedlimit", encoded(otherSpeed), "The unfinished run of room.bmp was run at another Speedlimit"},
        {"its ticks reach the goal", encoded(pastTheGoal), "The unfinished run of room.bmp no longer fits its picture"},
    };
    std::filesystem::create_directories("Replays");
    for (const Case& c : cases) {
        NewProcess();
        ASSERT_TRUE(WriteFileBytes("Replays/unfinished.qrp", c.bytes));
        EXPECT_FALSE(ResumeUnfinishedRun(game)) << c.what;
        EXPECT_STREQ(game.flow.message.text, c.said) << c.what;
        EXPECT_FALSE(Kept()) << c.what;
        EXPECT_FALSE(game.flow.labyrinthInProgress) << c.what;
        EXPECT_EQ(game.flow.screen, SCREEN_MAIN_MENU) << c.what;
    }
    NewProcess();
    EXPECT_FALSE(ResumeUnfinishedRun(game)) << "none kept";
    EXPECT_STREQ(game.flow.message.text, "");
}

// Only a run that plays again from its start is kept; any other end drops the last.
TEST_F(UnfinishedRun, KeptOnlyWhatPlaysAgainFromItsStart)
{
    struct Case {
        const char* what;
        void (*change)();
        bool kept;
    };
    const Case cases[] = {
        {"in play", [] {}, true},
        {"paused in the menu", [] { game.flow.screen = SCREEN_MAIN_MENU; }, true},
        {"put aside while a best run is watched", [] { PutRunAside(game); game.flow.watching.active = true; }, true},
        {"shown the way", [] { game.flow.run.assisted = true; }, false},
        {"read again on the way", [] { game.flow.run.recordingKept = false; }, false},
        {"solved", [] { FinishLabyrinth(game); }, false},
        {"from outside the list", [] { game.flow.source.listed = false; }, false},
    };
    for (const Case& c : cases) {
        NewProcess();
        ASSERT_TRUE(StartListedLabyrinth(game, 0));
        RunPlayTicks(game, 3);
        ASSERT_EQ(KeepUnfinishedRun(game), WriteRefusal::NONE);   // the run before
        ASSERT_TRUE(Kept());
        c.change();
        EXPECT_EQ(KeepUnfinishedRun(game), WriteRefusal::NONE) << c.what;
        EXPECT_EQ(Kept(), c.kept) << c.what;
        if (game.flow.watching.active) TakeRunBack(game);
    }
    // Another labyrinth started: the run kept is over.
    ASSERT_EQ(KeepUnfinishedRun(game), WriteRefusal::NONE);
    ASSERT_TRUE(StartListedLabyrinth(game, 0));
    EXPECT_FALSE(Kept());
}

// B goes into the next tick's input: the marker stands on the cell of that
// tick, comes back with a resumed run and goes with the best run's ghost.
TEST_F(UnfinishedRun, MarkersAreTicksInputAndComeBackWithTheRun)
{
    ASSERT_TRUE(StartListedLabyrinth(game, 0));
    const auto pressMarker = [] {
        NoteKeyEvent(game.keys, KEY_B, true);
        StartKeyFrame(game.keys);
        HandleFlowKeys(game);
        NoteKeyEvent(game.keys, KEY_B, false);
        RunPlayTicks(game, 1);
    };
    pressMarker();
    NoteKeyEvent(game.keys, KEY_UP, true);
    StartKeyFrame(game.keys);
    RunPlayTicks(game, 100);   // cells up the room
    NoteKeyEvent(game.keys, KEY_UP, false);
    pressMarker();
    RunPlayTicks(game, 5);
    ASSERT_EQ(game.flow.run.markers.size(), 2u);
    EXPECT_EQ(game.flow.run.markers[0].row, 8);
    EXPECT_EQ(game.flow.run.markers[0].column, 8);
    EXPECT_LT(game.flow.run.markers[1].row, 8);
    const std::vector<MarkerCell> dropped = game.flow.run.markers;
    const Replay recording = game.flow.run.recording;
    ASSERT_EQ(KeepUnfinishedRun(game), WriteRefusal::NONE);

    NewProcess();
    ASSERT_TRUE(ResumeUnfinishedRun(game));
    ASSERT_EQ(game.flow.run.markers.size(), dropped.size());
    for (size_t k = 0; k < dropped.size(); ++k) {
        EXPECT_EQ(game.flow.run.markers[k].row, dropped[k].row);
        EXPECT_EQ(game.flow.run.markers[k].column, dropped[k].column);
    }
    game.flow.run.ghost.best = recording;
    game.flow.run.ghost.pose = Player{8.0f, 8.0f, 0.0f, 0.0f};
    AdvanceGhost(game.flow.run, game.labyrinth, recording.speedLimitMs);
    EXPECT_EQ(game.flow.run.ghost.markers.size(), dropped.size());
}

}  // namespace
#endif
