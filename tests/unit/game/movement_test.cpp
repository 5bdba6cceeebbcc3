/*
 * Drives the movement code through whole ticks on tiny grids built from strings, checking cell
 * rounding, wall collision with a reach of 0.75, walking and sliding, key handling, goal detection
 * and, off Windows, mouse look through the fake platform. One global Game is shared by every test;
 * the fixture resets it in SetUp and drops the borrowed grid pointer in TearDown. Each tick passes
 * keys, options and mouse through TakeTickInput, then RunTick moves the player within the
 * labyrinth, so tests call Hold before Tick.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/movement.h"
#include "labyrinth/labyrinth.h"
#include "platform/keys.h"
#include "platform/platform.h"
#ifndef _WIN32
#include "null/null_platform.h"
#endif

namespace {

// Shared by all tests; SetUp resets it so no test sees another's position, keys or grid.
Game game;

// One tick of play with the keys held and the mouse's travel.
void Tick()
{
    RunTick(game.player, game.labyrinth, TakeTickInput(game.keys, game.options, game.mouse));
}

// Each character names its own palette row, whose kind is the character.
class Movement : public ::testing::Test {
protected:
    // Backing store for the grid: game.labyrinth.grid.cells points into it, so TearDown drops that
    // pointer before this vector is destroyed.
    std::vector<unsigned char> cells;

    void SetUp() override
    {
        ResetGameState(game);
        game.flow.screen = SCREEN_PLAY;
        // Every byte value maps to an entry whose kind is that same character, so grid strings are
        // read directly, with 'w' used as wall and 'g' as goal in these tests.
        for (int code = 0; code < 256; ++code) game.labyrinth.palette.entries[code] = PaletteEntry{char(code), 0, 0, 0};
#ifndef _WIN32
        PlatformFakeSetWindowRect(nullptr);   // no window: mouse look stays out of the way
#endif
    }
    void TearDown() override
    {
        // The shared Game would otherwise keep pointing into the destroyed cells vector.
        game.labyrinth.grid.cells = nullptr;
        game.labyrinth.grid.width = game.labyrinth.grid.height = 0;
    }

    // Rows are laid end to end, row by row, and the width comes from the first row, so every row
    // must share its length and there must be at least one row.
    void SetGrid(const std::vector<std::string>& rows)
    {
        cells.clear();
        for (const std::string& row : rows)
            for (char c : row) cells.push_back((unsigned char)c);
        game.labyrinth.grid.width = int32_t(rows[0].size());
        game.labyrinth.grid.height = int32_t(rows.size());
        game.labyrinth.grid.cells = cells.data();
    }

    // Each key is noted as pressed, then a key frame starts so the keys count as held for the
    // following ticks until ForgetKeys.
    void Hold(const std::vector<int>& codes)
    {
        for (int code : codes) NoteKeyEvent(game.keys, unsigned(code), true);
        StartKeyFrame(game.keys);
    }

    void Ticks(int count)
    {
        for (int k = 0; k < count; ++k) Tick();
    }
};

// The cell boundary sits 0.6 past each index: 2.61 is cell 3 while 2.0 and 2.55 stay cell 2, and
// 0.7 is already cell 1. Values down to -0.25 still give cell 0.
TEST(CellOfCoordinate, CountsFromSixTenthsOnAsTheNextCell)
{
    struct Case {
        float v;
        int cell;
    };
    const Case cases[] = {
        {2.65f, 3}, {2.5f, 2}, {2.6f, 2},   // 2.6 as a float lies a hair below 2.6
        {2.61f, 3}, {2.55f, 2}, {2.0f, 2},  {2.99f, 3},
        {0.0f, 0},  {0.7f, 1},  {-0.1f, 0}, {-0.25f, 0}, {20.7f, 21},
    };
    for (const Case& c : cases) EXPECT_EQ(CellOfCoordinate(c.v), c.cell) << c.v;

    // Nothing a grid could hold, and no out-of-range conversion on the way.
    EXPECT_EQ(CellOfCoordinate(NAN), -1);
    EXPECT_EQ(CellOfCoordinate(INFINITY), -1);
    // -1.0e20 lies far outside the int range, where a plain cast would be undefined behaviour.
    EXPECT_EQ(CellOfCoordinate(-1.0e20f), -1);
}

// A point collides when it leaves the band from -0.25 to size minus 0.75 on either axis, or comes
// strictly closer than 0.75 to a wall cell's index on both axes. Equality on any bound counts as
// open floor, so on this 4x4 grid 3.25 is the far limit.
TEST_F(Movement, CollisionBoundsAreStrict)
{
    SetGrid({"....",
             ".w..",
             "....",
             "...."});
    struct Case {
        const char* what;
        float row, column;
        bool collides;
    };
    const Case cases[] = {
        {"open floor", 3.0f, 3.0f, false},
        {"touching the top edge", -0.25f, 3.0f, false},
        {"crossing the top edge", -0.2501f, 3.0f, true},
        {"touching the left edge", 3.0f, -0.25f, false},
        {"crossing the left edge", 3.0f, -0.2501f, true},
        {"touching the bottom edge", 3.25f, 3.0f, false},
        {"crossing the bottom edge", 3.2501f, 3.0f, true},
        {"touching the right edge", 3.0f, 3.25f, false},
        {"crossing the right edge", 3.0f, 3.2501f, true},
        {"exactly 0.75 below a wall", 1.75f, 1.0f, false},
        {"just within 0.75 below a wall", 1.7499f, 1.0f, true},
        {"exactly 0.75 beside a wall", 1.0f, 1.75f, false},
        {"just within 0.75 beside a wall", 1.0f, 1.7499f, true},
        {"exactly 0.75 above a wall", 0.25f, 1.0f, false},
        {"corner: both distances below 0.75", 1.7f, 1.7f, true},
        {"corner: one distance at 0.75", 1.75f, 1.7f, false},
        {"not a number", NAN, 1.0f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(CollidesWithWall(game.labyrinth, c.row, c.column), c.collides) << c.what;
}

// With no grid set in this test, every point collides, so holding forward leaves the player where
// it stood.
TEST_F(Movement, NothingLoadedCollidesEverywhere)
{
    EXPECT_TRUE(CollidesWithWall(game.labyrinth, 0.0f, 0.0f));
    Hold({KEY_UP});
    Tick();
    EXPECT_EQ(game.player.playerZ, 0.0f);
}

// From row 3 with yaw 0, forward lowers playerZ by 0.05 a tick until the next step would come
// within 0.75 of row 0. That takes about 45 steps, and 100 ticks are plenty.
TEST_F(Movement, WalkingIntoAWallStopsShortOfIt)
{
    SetGrid({"w",
             ".",
             ".",
             "."});
    game.player.playerZ = 3.0f;
    Hold({KEY_UP});
    Ticks(100);
    // Stopped by the wall's reach of 0.75, within one step of it.
    EXPECT_GE(game.player.playerZ, 0.75f);
    EXPECT_LT(game.player.playerZ, 0.80f);
    EXPECT_EQ(game.player.playerX, 0.0f);
}

// A diagonal step that would hit the wall loses only its blocked part; the other axis keeps its
// share of the step.
TEST_F(Movement, DiagonalStepsSlideAlongAWall)
{
    SetGrid({"wwww",
             "....",
             "...."});
    game.player.playerX = 0.0f;
    game.player.playerZ = 1.0f;
    game.player.yaw = -45.0f;   // forward runs towards row 0 and higher columns at once
    Hold({KEY_UP});
    Ticks(40);
    EXPECT_GE(game.player.playerZ, 0.75f);
    EXPECT_LT(game.player.playerZ, 0.80f);
    EXPECT_GT(game.player.playerX, 1.2f) << "the free axis keeps moving along the wall";

    // The other way round: the column is held by the wall's corner, the row goes
    // on, and once past the corner the column is free again.
    SetGrid({".w",
             "..",
             ".."});
    // Row distance to the wall at (0, 1) is 0.7 and column distance 0.76, so a column step would
    // bring both under 0.75 and is refused while the row grows. Past row 0.75 the column moves
    // again.
    game.player.playerX = 0.24f;
    game.player.playerZ = 0.7f;
    game.player.yaw = 225.0f;   // forward runs towards higher rows and higher columns
    Tick();
    EXPECT_EQ(game.player.playerX, 0.24f);
    EXPECT_GT(game.player.playerZ, 0.7f);
    Ticks(5);
    EXPECT_GT(game.player.playerX, 0.3f);
}

// Sixty ticks at 0.05 each cover 3.0 units, more than the 1.25 to either limit, so each heading
// ends pinned within a step of -0.25 or 2.25, and neither axis ever leaves that band.
TEST_F(Movement, OpenGroundEndsAtTheGridsEdge)
{
    SetGrid({"...",
             "...",
             "..."});
    game.player.playerX = game.player.playerZ = 1.0f;
    struct Case {
        float yawDegrees;
        float* coordinate;
        float limit;
    };
    const Case cases[] = {
        {0.0f, &game.player.playerZ, -0.25f},    // towards row 0
        {180.0f, &game.player.playerZ, 2.25f},   // towards the last row: height - 0.75
        {90.0f, &game.player.playerX, -0.25f},   // towards column 0
        {270.0f, &game.player.playerX, 2.25f},   // towards the last column: width - 0.75
    };
    // Held once for all four cases, since only positions and heading are reset between them.
    Hold({KEY_W});
    for (const Case& c : cases) {
        game.player.playerX = game.player.playerZ = 1.0f;
        game.player.yaw = c.yawDegrees;
        Ticks(60);
        EXPECT_LE(std::fabs(*c.coordinate - c.limit), 0.05f) << "heading " << c.yawDegrees;
        EXPECT_GE(game.player.playerX, -0.25f);
        EXPECT_LE(game.player.playerX, 2.25f);
        EXPECT_GE(game.player.playerZ, -0.25f);
        EXPECT_LE(game.player.playerZ, 2.25f);
    }
}

// One tick from the middle of a 5x5 grid at yaw 0, where a step is 0.05 and a turn 3 degrees.
// Forward lowers playerZ, D raises playerX and Left raises yaw. Two keys for the same direction
// don't add, and opposite turn keys cancel.
TEST_F(Movement, EachKeyStepsItsWay)
{
    SetGrid({".....",
             ".....",
             ".....",
             ".....",
             "....."});
    struct Case {
        const char* what;
        std::vector<int> held;
        float dx, dz;
        float turn;
    };
    const Case cases[] = {
        {"Up", {KEY_UP}, 0.0f, -0.05f, 0.0f},
        {"W", {KEY_W}, 0.0f, -0.05f, 0.0f},
        {"Up and W together: one step", {KEY_UP, KEY_W}, 0.0f, -0.05f, 0.0f},
        {"Down", {KEY_DOWN}, 0.0f, 0.05f, 0.0f},
        {"S", {KEY_S}, 0.0f, 0.05f, 0.0f},
        {"A steps left", {KEY_A}, -0.05f, 0.0f, 0.0f},
        {"D steps right", {KEY_D}, 0.05f, 0.0f, 0.0f},
        {"forward and a side step", {KEY_UP, KEY_D}, 0.05f, -0.05f, 0.0f},
        {"Left turns left", {KEY_LEFT}, 0.0f, 0.0f, 3.0f},
        {"Right turns right", {KEY_RIGHT}, 0.0f, 0.0f, -3.0f},
        {"Left and Right cancel", {KEY_LEFT, KEY_RIGHT}, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Clears the previous case's keys, which would otherwise still be held.
        ForgetKeys(game.keys);
        Hold(c.held);
        game.player.playerX = game.player.playerZ = 2.0f;
        game.player.yaw = 0.0f;
        Tick();
        EXPECT_NEAR(game.player.playerX - 2.0f, c.dx, 1e-6) << c.what;
        EXPECT_NEAR(game.player.playerZ - 2.0f, c.dz, 1e-6) << c.what;
        EXPECT_EQ(game.player.yaw, c.turn) << c.what;
    }

    // The turn comes first and the step follows the new heading.
    ForgetKeys(game.keys);
    Hold({KEY_LEFT, KEY_UP});
    game.player.playerX = game.player.playerZ = 2.0f;
    // Left first turns 87 into 90. At yaw 90, forward lowers playerX by a full step and leaves
    // playerZ alone, which a step taken at 87 would not.
    game.player.yaw = 87.0f;
    Tick();
    EXPECT_NEAR(game.player.playerX, 1.95f, 1e-6);
    EXPECT_NEAR(game.player.playerZ, 2.0f, 1e-6);
}

// Two hundred ticks of Left at 3 degrees each give 600, kept as is rather than brought back into
// one turn.
TEST_F(Movement, YawIsNeverWrapped)
{
    SetGrid({"."});
    Hold({KEY_LEFT});
    Ticks(200);
    EXPECT_EQ(game.player.yaw, 600.0f);
}

// Cell 3 covers positions above 2.6 up to 3.6, so walking down from row 0 the goal is first seen
// just past 2.6, and walking up from row 6 at 3.6 or a little below.
TEST_F(Movement, GoalIsNoticedAsSoonAsItsCellCountsThePosition)
{
    SetGrid({"s",
             ".",
             ".",
             "g",
             ".",
             ".",
             "."});
    // Steps of 0.05 add up in float, so the first position that counts lies
    // between the goal cell's boundary and one step past it.
    const float slack = 1e-5f;
    struct Case {
        const char* what;
        float startZ;
        float heading;
        float low, high;   // where the player is when the goal is noticed
    };
    const Case cases[] = {
        {"from lower rows: 0.4 before the centre", 0.0f, 180.0f, 2.6f, 2.65f + slack},
        {"from higher rows: 0.6 after the centre", 6.0f, 0.0f, 3.55f - slack, 3.6f},
    };
    Hold({KEY_UP});
    for (const Case& c : cases) {
        game.player.playerX = 0.0f;
        game.player.playerZ = c.startZ;
        game.player.yaw = c.heading;
        bool reached = false;
        float before = game.player.playerZ;
        for (int ticks = 0; ticks < 200; ++ticks) {
            // Checking before each tick, with before holding the last position, shows the goal was
            // not seen one step early.
            reached = ReachedGoal(game.player, game.labyrinth);   // before each tick
            if (reached) break;
            before = game.player.playerZ;
            Tick();
        }
        EXPECT_TRUE(reached) << c.what;
        EXPECT_NE(CellOfCoordinate(before), 3) << c.what << ": not noticed a step early";
        EXPECT_GE(game.player.playerZ, c.low) << c.what;
        EXPECT_LE(game.player.playerZ, c.high) << c.what;
    }
}

// Column -0.25 rounds to cell 0 and finds the goal, column 1.0 is cell 1 and open floor, and with
// no cells at all the check answers false.
TEST_F(Movement, GoalCheckLooksOnlyInsideTheGrid)
{
    SetGrid({"g."});
    game.player.playerX = -0.25f;   // still counts as column 0
    EXPECT_TRUE(ReachedGoal(game.player, game.labyrinth));
    game.player.playerX = 1.0f;
    EXPECT_FALSE(ReachedGoal(game.player, game.labyrinth));
    game.labyrinth.grid.cells = nullptr;
    game.player.playerX = 0.0f;
    EXPECT_FALSE(ReachedGoal(game.player, game.labyrinth));
}

#ifndef _WIN32
// The fake window's middle truncates to (420, 440). The mouse is recentred there, so each tick's
// cursor offset from that point is the mouse travel.
class MouseLook : public Movement {
protected:
    void SetUp() override
    {
        Movement::SetUp();
        SetGrid({"."});
        const PlatformRect window = {100, 200, 741, 681};   // centre (420, 440)
        PlatformFakeSetWindowRect(&window);
        RecentreMouse(game.mouse);
    }
    void TearDown() override
    {
        PlatformFakeSetWindowRect(nullptr);
        Movement::TearDown();
    }
};

// At sensitivity 0.15, as these defaults give, 100 pixels make 15 degrees and 20 pixels 3 degrees.
// Yaw drops for travel to the right and pitch rises for travel down. Each tick puts the cursor
// back at the middle.
TEST_F(MouseLook, TurnsByTheCursorsTravelAndPutsItBack)
{
    PlatformFakeSetCursorPos(520, 440);
    Tick();
    EXPECT_EQ(game.player.yaw, -15.0f) << "100 pixels to the right turn right by 15 degrees";
    EXPECT_EQ(game.player.pitch, 0.0f);
    int x = 0, y = 0;
    PlatformGetCursorPos(x, y);
    EXPECT_EQ(x, 420);
    EXPECT_EQ(y, 440);

    PlatformFakeSetCursorPos(420, 460);
    Tick();
    EXPECT_EQ(game.player.yaw, -15.0f);
    EXPECT_FLOAT_EQ(game.player.pitch, 3.0f) << "moving down looks down";
}

// The same travel of the cursor, turned by the player's sensitivity and,
// for the vertical axis, their choice of inverted look.
TEST_F(MouseLook, SensitivityScalesTheTurnAndInvertFlipsThePitch)
{
    struct Case {
        double sensitivity;
        bool invert;
        float yaw, pitch;
    };
    // The cursor at (520, 460) is 100 right and 20 down: yaw is -100 times sensitivity and pitch
    // 20 times sensitivity, negated when inverted, so 0.05 inverted gives -5 and -1.
    const Case cases[] = {{0.15, false, -15.0f, 3.0f}, {0.30, false, -30.0f, 6.0f}, {0.05, true, -5.0f, -1.0f}};
    for (const Case& c : cases) {
        // A fresh player for each case; the previous tick already put the cursor back at the
        // middle.
        game.player = Player{};
        game.options.mouseSensitivity = c.sensitivity;
        game.options.invertMouse = c.invert;
        PlatformFakeSetCursorPos(520, 460);
        Tick();
        EXPECT_FLOAT_EQ(game.player.yaw, c.yaw) << c.sensitivity;
        EXPECT_FLOAT_EQ(game.player.pitch, c.pitch) << c.sensitivity << (c.invert ? " inverted" : "");
    }
}

// Ten thousand pixels down would be 1500 degrees, clamped to 90. Then 700 up takes 105 off,
// leaving -15, and 10000 up clamps to -90.
TEST_F(MouseLook, PitchStaysWithinNinetyDegrees)
{
    PlatformFakeSetCursorPos(420, 440 + 10000);
    Tick();
    EXPECT_EQ(game.player.pitch, 90.0f);
    PlatformFakeSetCursorPos(420, 440 - 700);
    Tick();
    EXPECT_FLOAT_EQ(game.player.pitch, -15.0f);
    PlatformFakeSetCursorPos(420, 440 - 10000);
    Tick();
    EXPECT_EQ(game.player.pitch, -90.0f);
}

TEST_F(MouseLook, CentreIsTheWindowsMiddleTruncated)
{
    // Integer halves: (-7 + 0) / 2 is -3 and (-3 + 0) / 2 is -1, truncated towards zero rather
    // than floored.
    const PlatformRect window = {-7, -3, 0, 0};   // sums of -7 and -3 halve towards zero
    PlatformFakeSetWindowRect(&window);
    Tick();
    EXPECT_EQ(game.mouse.mouseCentreX, -3);
    EXPECT_EQ(game.mouse.mouseCentreY, -1);
}

// Minimised, then shown again: where the cursor went meanwhile turns
// nothing, whatever the window system's messages and frames did in between.
TEST_F(MouseLook, NothingDoneWhileTheWindowWasAwayTurns)
{
    // Each case hides the window, moves the cursor far away, then restores the window elsewhere
    // with the cursor somewhere else again. The first tick must turn nothing, and the next
    // measures from the new middle (620, 340), where 100 pixels right give -15.
    const PlatformRect window = {100, 200, 741, 681}, restored = {300, 100, 941, 581};   // (620, 340) in the middle
    const struct {
        const char* what;
        bool tickAway, recentredAway, recentredBack;
    } cases[] = {{"frames while minimised", true, false, false},
                 {"activated before it showed", false, true, false},
                 {"activated once it showed", false, false, true}};
    for (const auto& c : cases) {
        PlatformFakeSetWindowRect(&window);
        RecentreMouse(game.mouse);
        PlatformFakeSetWindowRect(nullptr);
        PlatformFakeSetCursorPos(1500, 1100);
        if (c.tickAway) Tick();
        if (c.recentredAway) RecentreMouse(game.mouse);
        PlatformFakeSetWindowRect(&restored);
        PlatformFakeSetCursorPos(5, 900);   // where the click that restored it was
        if (c.recentredBack) RecentreMouse(game.mouse);
        Tick();
        EXPECT_EQ(game.player.yaw, 0.0f) << c.what;
        EXPECT_EQ(game.player.pitch, 0.0f) << c.what;
        PlatformFakeSetCursorPos(720, 340);
        Tick();
        EXPECT_EQ(game.player.yaw, -15.0f) << c.what << ": the look goes on from the new middle";
        game.player = Player{};
    }
}

// Without a window the tick leaves yaw, pitch and the stored centre of 420 as they were, even with
// the cursor far from that centre.
TEST_F(MouseLook, NoWindowNoTurn)
{
    PlatformFakeSetWindowRect(nullptr);
    PlatformFakeSetCursorPos(0, 0);
    Tick();
    EXPECT_EQ(game.player.yaw, 0.0f);
    EXPECT_EQ(game.player.pitch, 0.0f);
    EXPECT_EQ(game.mouse.mouseCentreX, 420);
}
#endif

}  // namespace
