// What the game's ticks sound like: footsteps, a bump at a wall, the goal
// beacon. A pure function of the player before and after each tick, so a
// replay sounds as the run did and tests step it tick by tick.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/movement.h"
#include "labyrinth/labyrinth.h"
#include "labyrinth/route.h"

// Every sound the game makes, one file each in the sound folder.
enum Cue : uint8_t {
    CUE_STEP_LEFT,
    CUE_STEP_RIGHT,
    CUE_BUMP,
    CUE_SOLVED,
    CUE_BEST,          // solved in a new best time
    CUE_MENU_MOVE,     // a menu's pointer moved
    CUE_MENU_CHOOSE,   // a menu's row was chosen
    CUE_BEACON,
    CUE_COUNT,
};

// One cue to play: how loud (0 to 100) and where (PAN_LEFT to PAN_RIGHT).
struct CueSound {
    Cue cue;
    uint32_t loudness;
    int32_t pan;
};

// Cells walked from one footstep to the next: at the default 10 ms tick a
// walk forward is about three steps a second, and the rate follows the
// walking speed (a diagonal step, a slower tick) by itself.
const double STRIDE_CELLS = 1.6;
// Starting from a stand, the first footstep comes after a quarter stride.
const double FIRST_STEP_CELLS = STRIDE_CELLS / 4.0;
const uint32_t BEACON_PERIOD_MS = 1000;   // of game time, counted in ticks

// Cells of the beacon's routes found each tick: about a millisecond's work,
// so a 4096 x 4096 labyrinth has them in a few seconds of play and a small
// one at its first tick.
const size_t BEACON_ROUTE_CELLS_PER_TICK = size_t(1) << 16;

// Starts afresh with each run (assign CueState{}).
struct CueState {
    double cellsSinceStep = STRIDE_CELLS - FIRST_STEP_CELLS;
    bool rightFootNext = false;
    bool againstWall = false;                    // the last moves were cut short by a wall
    uint32_t sinceBeaconMs = BEACON_PERIOD_MS;   // a run's first tick pings at once
    GoalDistances routes;                        // the beacon's; it is silent until they are found
};

// At most a bump, a footstep and a ping in one tick.
const unsigned MAX_TICK_CUES = 3;
struct TickCues {
    CueSound sounds[MAX_TICK_CUES];
    unsigned count = 0;
};

// The cues of one tick of `tickMs` that took the player from `before` to
// `after` with `input` held. The beacon sounds only with `goalBeacon`, from
// the goal nearest along the route, louder the fewer cells away it is.
TickCues CuesOfTick(CueState& state, const Labyrinth& labyrinth, const Player& before, const Player& after,
                    const TickInput& input, uint32_t tickMs, bool goalBeacon);

// A cue the game flow reports (a menu's click, a solve's chime): centred,
// at the cue's own loudness.
CueSound FlowCue(Cue cue);
