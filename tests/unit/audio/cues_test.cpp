#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/cues.h"
#include "audio/mixer.h"
#include "game/controls.h"
#include "support/test_grid.h"

namespace {

const uint32_t FORWARD = 1u << ACTION_FORWARD;
const uint32_t BACK = 1u << ACTION_BACK;
const uint32_t LEFT = 1u << ACTION_STEP_LEFT;
const uint32_t RIGHT = 1u << ACTION_STEP_RIGHT;
const uint32_t TURN = 1u << ACTION_TURN_LEFT;
const float EAST = -90.0f;   // the yaw that walks towards higher columns

const std::vector<std::string> ROOM = {
    "wwwwwwwwwwww", "w..........w", "w..........w", "w..........w", "w..........w", "w..........w",
    "w..........w", "w..........w", "w..........w", "w..........w", "w..........w", "wwwwwwwwwwww",
};

struct Heard {
    uint32_t tick;
    CueSound sound;
};

// Keys held for a number of ticks, one phase after another.
struct Phase {
    uint32_t actions;
    uint32_t ticks;
};

std::vector<Heard> Play(const Labyrinth& labyrinth, Player& player, const std::vector<Phase>& phases,
                        uint32_t tickMs = 10, bool beacon = false)
{
    CueState state;
    std::vector<Heard> heard;
    uint32_t tick = 0;
    for (const Phase& phase : phases) {
        for (uint32_t k = 0; k < phase.ticks; ++k, ++tick) {
            const TickInput input = {phase.actions, 0, 0};
            const Player before = player;
            RunTick(player, labyrinth, input);
            const TickCues cues = CuesOfTick(state, labyrinth, before, player, input, tickMs, beacon);
            for (unsigned c = 0; c < cues.count; ++c) heard.push_back(Heard{tick, cues.sounds[c]});
        }
    }
    return heard;
}

std::vector<Heard> Only(const std::vector<Heard>& heard, Cue a, Cue b = CUE_COUNT)
{
    std::vector<Heard> kept;
    for (const Heard& h : heard)
        if (h.sound.cue == a || h.sound.cue == b) kept.push_back(h);
    return kept;
}

TEST(Cues, FootstepsFollowTheWalkAndOneBumpEachContact)
{
    struct Case {
        const char* what;
        float x, z;
        std::vector<Phase> phases;
        size_t steps, bumps;
    };
    const Case cases[] = {
        // 5 cells: the first step at 0.4, then one each 1.6 cells.
        {"walking 100 ticks", 2, 5, {{FORWARD, 100}}, 3, 0},
        {"diagonally: faster, so more steps", 2, 5, {{FORWARD | RIGHT, 100}}, 5, 0},
        {"standing", 5, 5, {{0, 300}}, 0, 0},
        {"turning on the spot", 5, 5, {{TURN, 300}}, 0, 0},
        {"forward and back at once", 5, 5, {{FORWARD | BACK, 300}}, 0, 0},
        {"into a wall and held there", 10, 5, {{FORWARD, 300}}, 0, 1},
        {"into the wall twice", 10, 5, {{FORWARD, 50}, {0, 1}, {FORWARD, 50}}, 0, 2},
        {"sliding along the wall into a corner", 10, 5, {{FORWARD | LEFT, 150}}, 3, 1},
        {"stopping mid-stride starts the next walk afresh", 2, 5, {{FORWARD, 20}, {0, 1}, {FORWARD, 20}}, 2, 0},
    };
    Labyrinth labyrinth;
    TestGrid grid;
    grid.Set(labyrinth, ROOM);
    for (const Case& c : cases) {
        Player player{c.x, c.z, EAST, 0};
        const std::vector<Heard> heard = Play(labyrinth, player, c.phases);
        const std::vector<Heard> steps = Only(heard, CUE_STEP_LEFT, CUE_STEP_RIGHT);
        EXPECT_EQ(steps.size(), c.steps) << c.what;
        EXPECT_EQ(Only(heard, CUE_BUMP).size(), c.bumps) << c.what;
        for (size_t k = 0; k < steps.size(); ++k) {
            EXPECT_EQ(steps[k].sound.cue, k % 2 == 0 ? CUE_STEP_LEFT : CUE_STEP_RIGHT) << c.what << ": feet alternate";
            EXPECT_EQ(steps[k].sound.pan < 0, k % 2 == 0) << c.what << ": each foot on its side";
        }
    }

    // Walking straight, a stride takes 1.6 / 0.05 = 32 ticks, whatever the tick's length.
    Player player{1, 5, EAST, 0};
    const std::vector<Heard> steps = Play(labyrinth, player, {{FORWARD, 180}});
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_NEAR(steps[0].tick, 7, 1);
    for (size_t k = 1; k < steps.size(); ++k) EXPECT_NEAR(steps[k].tick - steps[k - 1].tick, 32, 1);
}

TEST(Cues, TheBeaconPingsEverySecondFromTheGoalsSide)
{
    std::vector<std::string> rows = ROOM;
    rows[5][9] = 'g';
    Labyrinth labyrinth;
    TestGrid grid;
    grid.Set(labyrinth, rows);

    // Standing at (5, 5), the goal four cells to the east.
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
        Player player{c.x, 5, c.yaw, 0};
        const std::vector<Heard> heard = Play(labyrinth, player, {{0, 1}}, 10, true);
        ASSERT_EQ(heard.size(), 1u) << c.what << ": a run's first tick pings";
        EXPECT_EQ(heard[0].sound.cue, CUE_BEACON) << c.what;
        EXPECT_EQ(heard[0].sound.pan, c.pan) << c.what;
        EXPECT_EQ(heard[0].sound.loudness, c.loudness) << c.what;
    }

    struct Timing {
        uint32_t tickMs;
        bool beacon;
        size_t pings;
    };
    for (const Timing& t : {Timing{10, true, 3}, Timing{20, true, 5}, Timing{10, false, 0}}) {
        Player player{5, 5, 0, 0};
        EXPECT_EQ(Play(labyrinth, player, {{0, 250}}, t.tickMs, t.beacon).size(), t.pings)
            << "250 ticks of " << t.tickMs << " ms, beacon " << t.beacon;
    }

    rows[5][9] = '.';
    grid.Set(labyrinth, rows);
    Player player{5, 5, 0, 0};
    EXPECT_TRUE(Play(labyrinth, player, {{0, 250}}, 10, true).empty()) << "no goal, no ping";
}

}  // namespace
