/*
 * Drives the game's own movement tick by tick through RunTick in a walled room and hands each
 * before-and-after pair to CuesOfTick. The tests check that footsteps alternate left and right
 * with a pan to match and that each wall contact bumps once. They also check the beacon's side,
 * loudness and period. The CueState lives only inside one Play call, so each case starts with no
 * stride or ping under way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/cues.h"
#include "audio/mixer.h"
#include "game/controls.h"
#include "support/test_grid.h"

namespace {

// Bit masks of held actions, combined with | into the keys of a tick's input.
const uint32_t FORWARD = 1u << ACTION_FORWARD, BACK = 1u << ACTION_BACK, TURN = 1u << ACTION_TURN_LEFT;
const uint32_t LEFT = 1u << ACTION_STEP_LEFT, RIGHT = 1u << ACTION_STEP_RIGHT;
const float EAST = -90.0f;   // the yaw that walks towards higher columns

// Ten by ten open cells walled round; the goal, if any, at row 5, column 9.
std::vector<std::string> Room(bool goal)
{
    // Twelve rows of twelve, walls on the outer rows and columns, so rows and columns 1 to 10 are
    // open.
    std::vector<std::string> rows(12, "w..........w");
    rows.front() = rows.back() = std::string(12, 'w');
    if (goal) rows[5][9] = 'g';
    return rows;
}

typedef std::vector<std::pair<uint32_t, uint32_t>> Phases;   // keys held, for so many ticks

// The phases one after another, through the game's own movement.
std::vector<CueSound> Play(const Labyrinth& labyrinth, Player player, const Phases& phases, uint32_t tickMs = 10,
                        bool beacon = false)
{
    // A fresh state per call: strides and the beacon's timing begin anew in each case.
    CueState state;
    std::vector<CueSound> heard;
    for (const auto& phase : phases) {
        for (uint32_t k = 0; k < phase.second; ++k) {
            const TickInput input = {phase.first, 0, 0};
            // The player before the move is kept so CuesOfTick can compare it with the player
            // after.
            const Player before = player;
            RunTick(player, labyrinth, input);
            // The tick length goes to the cues so the beacon's period is counted in time, not
            // ticks.
            const TickCues cues = CuesOfTick(state, labyrinth, before, player, input, tickMs, beacon);
            for (unsigned c = 0; c < cues.count; ++c) heard.push_back(cues.sounds[c]);
        }
    }
    return heard;
}

TEST(Cues, FootstepsFollowTheWalkAndOneBumpEachContact)
{
    struct Case {
        const char* what;
        float x;   // on row 5, looking east
        Phases phases;
        size_t steps, bumps;
    };
    const Case cases[] = {
        // 5 cells: the first step at 0.4, then one each 1.6 cells.
        {"walking 100 ticks", 2, {{FORWARD, 100}}, 3, 0},
        {"diagonally: faster, so more steps", 2, {{FORWARD | RIGHT, 100}}, 5, 0},
        {"standing", 5, {{0, 300}}, 0, 0},
        {"turning on the spot", 5, {{TURN, 300}}, 0, 0},
        {"forward and back at once", 5, {{FORWARD | BACK, 300}}, 0, 0},
        {"into a wall and held there", 10, {{FORWARD, 300}}, 0, 1},
        {"into the wall twice", 10, {{FORWARD, 50}, {0, 1}, {FORWARD, 50}}, 0, 2},
        {"sliding along the wall into a corner", 10, {{FORWARD | LEFT, 150}}, 3, 1},
        {"stopping mid-stride starts the next walk afresh", 2, {{FORWARD, 20}, {0, 1}, {FORWARD, 20}}, 2, 0},
    };
    Labyrinth labyrinth;
    TestGrid grid;
    grid.Set(labyrinth, Room(false));
    for (const Case& c : cases) {
        size_t steps = 0, bumps = 0;
        for (const CueSound& h : Play(labyrinth, Player{c.x, 5, EAST, 0}, c.phases)) {
            if (h.cue == CUE_BUMP) {
                ++bumps;
                continue;
            }
            // The count of steps so far picks the foot: even for the left, which pans negative.
            EXPECT_EQ(h.cue, steps % 2 == 0 ? CUE_STEP_LEFT : CUE_STEP_RIGHT) << c.what << ": feet alternate";
            EXPECT_EQ(h.pan < 0, steps++ % 2 == 0) << c.what << ": each foot on its side";
        }
        EXPECT_EQ(steps, c.steps) << c.what;
        EXPECT_EQ(bumps, c.bumps) << c.what;
    }
}

TEST(Cues, TheBeaconPingsEverySecondFromTheGoalsSide)
{
    Labyrinth labyrinth;
    TestGrid grid;
    grid.Set(labyrinth, Room(true));
    // Standing on row 5, the goal four cells east of column 5.
    struct Case {
        const char* what;
        float x, yaw;
        int32_t pan;
        uint32_t loudness;
    };
    const Case cases[] = {
        {"facing north: on the right", 5, 0, PAN_RIGHT, 66},
        {"facing south: on the left", 5, 180, PAN_LEFT, 66},
        {"facing it: centred", 5, EAST, 0, 66},
        {"back to it: centred", 5, 90, 0, 66},
        {"half turned", 5, 45, 71, 66},
        {"a turn and a half is the same", 5, 45 + 360, 71, 66},
        {"eight cells along the route: half as loud", 1, 0, PAN_RIGHT, 50},
        {"on the goal cell: centred and loudest", 9, 0, 0, 100},
    };
    for (const Case& c : cases) {
        // One still tick with the beacon on; a run's first tick always pings.
        const std::vector<CueSound> heard = Play(labyrinth, Player{c.x, 5, c.yaw, 0}, {{0, 1}}, 10, true);
        ASSERT_EQ(heard.size(), 1u) << c.what << ": a run's first tick pings";
        EXPECT_EQ(heard[0].cue, CUE_BEACON) << c.what;
        EXPECT_EQ(heard[0].pan, c.pan) << c.what;
        EXPECT_EQ(heard[0].loudness, c.loudness) << c.what;
    }

    // 250 ticks: 2.5 s at 10 ms, 5 s at 20 ms.
    EXPECT_EQ(Play(labyrinth, Player{5, 5, 0, 0}, {{0, 250}}, 10, true).size(), 3u);
    EXPECT_EQ(Play(labyrinth, Player{5, 5, 0, 0}, {{0, 250}}, 20, true).size(), 5u);
    EXPECT_TRUE(Play(labyrinth, Player{5, 5, 0, 0}, {{0, 250}}, 10, false).empty()) << "the beacon off";
    // The same room without its goal.
    grid.Set(labyrinth, Room(false));
    EXPECT_TRUE(Play(labyrinth, Player{5, 5, 0, 0}, {{0, 250}}, 10, true).empty()) << "no goal, no ping";
}

}  // namespace
