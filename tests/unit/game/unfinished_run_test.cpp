/*
 * Checks that a labyrinth run kept part way through, then resumed in a freshly reset game, goes on
 * exactly as an uncut run would. It also checks that kept runs which cannot be resumed are dropped
 * with a message. The fixture works in a temporary working folder that holds a palette file and a
 * 16 x 16 room bitmap, and it fakes the window rectangle. NewProcess resets the shared file-scope
 * Game and lists only room.bmp, as a fresh start would find it. PlayUntil feeds frames through a
 * TickClock with keys held, so each test chooses the tick count and the frame rate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/game_flow.h"
#include "game/tick_pacing.h"
#include "game/unfinished_run.h"
#include "png_writer.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include "null/null_platform.h"

namespace {

// The map's walked cells, row by row.
std::vector<bool> WalkedCells(const Game& game)
{
    // Built row by row, so two readings of the same grid compare element for element; the resume
    // test takes one reading before keeping and one after resuming.
    std::vector<bool> cells;
    for (int32_t row = 0; row < game.labyrinth.grid.height; ++row)
        for (int32_t column = 0; column < game.labyrinth.grid.width; ++column)
            cells.push_back(WasWalked(game.map, game.labyrinth, row, column));
    return cells;
}

// Shared by the fixture's static helpers and by PlayUntil; SetUp and TearDown both reset it, so no
// test sees another's state.
Game game;
// PlayUntil keeps the cursor within 3 pixels across and 2 pixels down of that centre.
const PlatformRect WINDOW = {100, 50, 741, 531};   // centre (420, 290)

// What a new start finds: a room of 14 x 14 open cells in its walls, the
// start in the middle, the goal in a corner; nothing else of the last process.
class UnfinishedRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The working folder moves to the temporary one so Palette.txt, room.bmp and the Replays
        // folder are found by relative path; TearDown moves back to previous.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path);
        // Its colours match the pixel values written below: 0 for the border, 80 for the middle
        // cell and 160 for the corner cell; the 240 of every other cell is none of them.
        const std::string palette = "w0 0 0\ns80 80 80\ng160 160 160\n";
        ASSERT_TRUE(WriteFileBytes("Palette.txt", std::vector<unsigned char>(palette.begin(), palette.end())));
        std::vector<unsigned char> pixels(16 * 16 * 3, 240);
        // Index k is row k / 16, column k % 16: the first and last 16 pixels are the first and
        // last rows, and k % 16 of 0 or 15 are the side columns, which leaves the 14 x 14 inside.
        for (int k = 0; k < 16 * 16; ++k)
            if (k < 16 || k >= 240 || k % 16 == 0 || k % 16 == 15) std::fill_n(&pixels[k * 3], 3, 0);
        // (8 * 16 + 8) is row 8, column 8; (16 + 1) below is row 1, column 1, the first cell
        // inside the border.
        std::fill_n(&pixels[(8 * 16 + 8) * 3], 3, 80);
        std::fill_n(&pixels[(16 + 1) * 3], 3, 160);
        ASSERT_TRUE(WriteFileBytes("room.bmp", EncodeBmp({16, 16, 3, pixels.data()})));
        // Set before NewProcess and cleared in TearDown, so the rectangle holds for the whole
        // test.
        PlatformFakeSetWindowRect(&WINDOW);
        NewProcess();
    }
    void TearDown() override
    {
        ResetGameState(game);
        PlatformFakeSetWindowRect(nullptr);
        std::filesystem::current_path(previous);
    }
    // Static, and the tests call it again between passes to make the game look newly started; with
    // one listed labyrinth, index 0 is room.bmp.
    static void NewProcess()
    {
        ResetGameState(game);
        game.labyrinthList.count = 1;
        std::snprintf(game.labyrinthList.paths[0], LABYRINTH_PATH_SIZE, "room.bmp");
    }
    // Looks in the current working folder, which is the temporary one while a test runs.
    static bool Kept() { return std::filesystem::exists(std::filesystem::path("Replays") / UNFINISHED_RUN_NAME); }

    TempFolder folder;
    std::filesystem::path previous;
};

// Frames at `fps` until the run has ticked `until` times, Up and Left held;
// the mouse wanders over the first ticks, and markers go down at ticks 10 and 50.
void PlayUntil(uint32_t until, uint32_t fps, TickClock& clock, long long& now)
{
    // Noted as pressed once and never released here, so both keys stay down for every frame of the
    // loop.
    NoteKeyEvent(game.keys, KEY_UP, true);
    NoteKeyEvent(game.keys, KEY_LEFT, true);
    while (game.flow.run.ticks < until) {
        const uint32_t t = game.flow.run.ticks;
        // The offsets run through -3..3 and -2..2; at t = 12 the cursor is at (422, 290).
        if (t < 60) PlatformFakeSetCursorPos(420 + int(t % 7) - 3, 290 + int(t % 5) - 2);
        // True only for a frame that starts at tick 10 or tick 50, which the cap below makes land
        // exactly.
        game.flow.run.markerAsked = t == 10 || t == 50;
        StartKeyFrame(game.keys);
        now += 1000000 / fps;
        // E.g. at t = 3 this is 10, so that frame takes at most 7 ticks even if the clock owes
        // more.
        const uint32_t stop = t < 10 ? 10 : t < 50 ? 50 : until;   // a frame's ticks end at a marker
        // Capping by until - t makes every frame rate stop on exactly the same tick, which the
        // bit-for-bit comparisons depend on.
        RunPlayTicks(game, std::min(TakeTicks(clock, now, 10, 25), std::min(stop, until) - t));
        // A failure here leaves only PlayUntil, since gtest's ASSERT returns from the current
        // function.
        ASSERT_TRUE(IsPlaying(game));
    }
}

// Quit at tick 97 and started again: the same state, bit for bit, as if the
// run had never stopped, then and 400 ticks on, at any frame rate.
TEST_F(UnfinishedRun, ResumedGoesOnBitForBitAsNeverStopped)
{
    // 17 fps does not divide a second evenly in microseconds; the tick caps should still give
    // identical results at all three rates.
    for (uint32_t fps : {5u, 17u, 1000u}) {
        SCOPED_TRACE(fps);
        long long now = 0;
        TickClock clock;
        Player atStop, atEnd;
        RunState whole;
        // The uncut pass runs first, because it records atStop, atEnd and whole, which the stopped
        // pass is checked against.
        for (bool stopped : {false, true}) {
            NewProcess();
            // Each pass starts at time 0 with a fresh clock, so both passes see the same frame
            // timing up to the stop.
            StartTickClock(clock, 1000000, now = 0);
            ASSERT_TRUE(StartListedLabyrinth(game, 0));
            PlayUntil(97, fps, clock, now);
            atStop = stopped ? atStop : game.player;
            if (stopped) {
                game.flow.screen = SCREEN_MAIN_MENU;   // Escape, then F12
                ASSERT_EQ(KeepUnfinishedRun(game), WriteRefusal::NONE);
                // Taken before NewProcess wipes the map.
                const std::vector<bool> walked = WalkedCells(game);
                NewProcess();
                ASSERT_TRUE(ResumeUnfinishedRun(game));
                EXPECT_EQ(game.flow.screen, SCREEN_MAIN_MENU);
                // A byte comparison, so every float of the player must match exactly, not just
                // closely.
                EXPECT_EQ(std::memcmp(&game.player, &atStop, sizeof atStop), 0);
                EXPECT_EQ(WalkedCells(game), walked);
                // PlayUntil asserts IsPlaying, so this key frame must bring the resumed run out of
                // the menu and back into play; the release follows so Escape is not still down on
                // later frames.
                NoteKeyEvent(game.keys, KEY_ESCAPE, true);
                StartKeyFrame(game.keys);
                HandleFlowKeys(game);
                NoteKeyEvent(game.keys, KEY_ESCAPE, false);
                // Restarted at the present time, as a new start would do, before play goes on.
                StartTickClock(clock, 1000000, now);
            }
            PlayUntil(497, fps, clock, now);
            // Moved out only after atEnd is taken; the next pass's NewProcess resets game anyway.
            if (!stopped) atEnd = game.player, whole = std::move(game.flow.run);
        }
        EXPECT_EQ(std::memcmp(&game.player, &atEnd, sizeof atEnd), 0);
        EXPECT_EQ(game.flow.run.solveTimeMs, whole.solveTimeMs);
        // The markers from ticks 10 and 50, both before the stop at 97, must survive keeping and
        // resuming.
        ASSERT_EQ(game.flow.run.markers.size(), 2u);
        EXPECT_EQ(game.flow.run.markers[1].row, whole.markers[1].row);
        std::vector<unsigned char> bytes, wholeBytes;
        EncodeReplay(game.flow.run.recording, bytes);
        EncodeReplay(whole.recording, wholeBytes);
        // Equal bytes mean the resumed recording also holds the 97 ticks played before the stop.
        EXPECT_EQ(bytes, wholeBytes) << "the replay goes from the labyrinth's start";
        game.flow.run.ghost.best = whole.recording;
        game.flow.run.ghost.pose = Player{8.0f, 8.0f, 0.0f, 0.0f};
        AdvanceGhost(game.flow.run, game.labyrinth, 10);
        EXPECT_EQ(game.flow.run.ghost.markers.size(), 2u) << "the ghost drops them too";
        FinishLabyrinth(game);
        EXPECT_FALSE(Kept()) << "the run ended";
    }
}

TEST_F(UnfinishedRun, WhatCannotBeResumedIsDroppedWithAWord)
{
    // Thirty ticks give a valid recording to spoil in one way per case.
    ASSERT_TRUE(StartListedLabyrinth(game, 0));
    RunPlayTicks(game, 30);
    const Replay good = game.flow.run.recording;
    Replay otherPicture = good, otherSpeed = good, pastTheGoal = good;
    // Flipping one bit of the hash is enough for the recording to no longer match room.bmp.
    otherPicture.labyrinthHash ^= 1;
    otherSpeed.speedLimitMs = 15;
    pastTheGoal.ticks.assign(1000, TickInput{1u << ACTION_FORWARD, 0, 0});   // up to the wall, then west
    pastTheGoal.ticks.resize(1030, TickInput{1u << ACTION_TURN_LEFT, 0, 0});
    pastTheGoal.ticks.resize(2030, TickInput{1u << ACTION_FORWARD, 0, 0});
    // Encodes, then drops the last cut bytes; a cut of 1 is the damaged case.
    const auto bytes = [](const Replay& replay, size_t cut = 0) {
        std::vector<unsigned char> encoded;
        EncodeReplay(replay, encoded);
        encoded.resize(encoded.size() - cut);
        return encoded;
    };
    const struct {
        std::vector<unsigned char> bytes;
        const char* said;
    } cases[] = {
        {bytes(good, 1), "The unfinished run could not be resumed: damaged"},
        {{'Q', 'R', 'P', '9'}, "The unfinished run could not be resumed: not a replay"},
        {bytes(otherPicture), "The unfinished run of room.bmp no longer fits its picture"},
        {bytes(otherSpeed), "The unfinished run of room.bmp was run at another Speedlimit"},
        {bytes(pastTheGoal), "The unfinished run of room.bmp no longer fits its picture"},
        {{}, ""},   // none kept
    };
    // Each case starts from a fresh game with a Replays folder present; the empty-bytes case
    // writes no file, so it tests having nothing kept and expects no message at all.
    for (const auto& c : cases) {
        NewProcess();
        std::filesystem::create_directories("Replays");
        if (!c.bytes.empty()) {
            ASSERT_TRUE(WriteFileBytes("Replays/unfinished.qrp", c.bytes));
        }
        // Whatever the reason, the file must be gone afterwards and no labyrinth left in progress
        // or in play.
        EXPECT_FALSE(ResumeUnfinishedRun(game)) << c.said;
        EXPECT_STREQ(game.flow.message.text, c.said);
        EXPECT_FALSE(Kept() || game.flow.labyrinthInProgress || IsPlaying(game)) << c.said;
    }
    // A run shown the way is no record, and keeps nothing to resume either.
    ASSERT_TRUE(StartListedLabyrinth(game, 0));
    // Marked assisted after starting; keeping then reports no refusal yet writes no file.
    game.flow.run.assisted = true;
    EXPECT_EQ(KeepUnfinishedRun(game), WriteRefusal::NONE);
    EXPECT_FALSE(Kept());
}

}  // namespace
#endif
