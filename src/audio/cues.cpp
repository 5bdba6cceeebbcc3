#include "audio/cues.h"

#include <cmath>

#include "audio/mixer.h"
#include "game/controls.h"

namespace {

const double DEGREES_TO_RADIANS = 0.0174532925;
// A move counts as cut short once it covers less than this share of the way
// its keys asked for, and as free again from the second share on: between
// the two a slide along a wall neither starts nor ends a contact, so a
// shallow slide that wavers around one threshold bumps only once. Float
// positions far out in a 4096-cell labyrinth are off by about 1 % a tick.
const double CUT_SHORT = 0.90;
const double FREE_AGAIN = 0.95;
const int32_t STEP_PAN = 20;
const uint32_t STEP_LOUDNESS = 50;
const uint32_t BUMP_LOUDNESS = 90;
// The beacon halves by the time the goal is eight cells away and never
// falls below a whisper.
const uint32_t BEACON_HALF_CELLS = 8;
const uint32_t BEACON_QUIETEST = 15;

// How far the held keys ask to go this tick, whatever the walls: forward and
// back cancel, as do the two sideways steps; one of each goes diagonally.
double WantedCells(uint32_t actions)
{
    const int along = int(HasAction(actions, ACTION_FORWARD)) - int(HasAction(actions, ACTION_BACK));
    const int across = int(HasAction(actions, ACTION_STEP_RIGHT)) - int(HasAction(actions, ACTION_STEP_LEFT));
    return CELLS_PER_TICK * std::sqrt(double(along * along + across * across));
}

double WalkedCells(const Player& before, const Player& after)
{
    const double dx = double(after.playerX) - double(before.playerX);
    const double dz = double(after.playerZ) - double(before.playerZ);
    return std::sqrt(dx * dx + dz * dz);
}

// A bump only as a contact begins; no keys held ends it.
bool Bumped(CueState& state, double wanted, double walked)
{
    const bool wasAgainst = state.againstWall;
    if (wanted <= 0.0 || walked >= wanted * FREE_AGAIN)
        state.againstWall = false;
    else if (walked < wanted * CUT_SHORT)
        state.againstWall = true;
    return state.againstWall && !wasAgainst;
}

bool SteppedOut(CueState& state, double walked)
{
    if (walked <= 0.0) {
        state.cellsSinceStep = CueState{}.cellsSinceStep;
        return false;
    }
    state.cellsSinceStep += walked;
    if (state.cellsSinceStep < STRIDE_CELLS) return false;
    state.cellsSinceStep -= STRIDE_CELLS;
    return true;
}

// Panned by the goal's bearing: full right when the goal lies square to the
// right of where the player looks, centred ahead and behind alike.
bool BeaconFrom(const GoalDistances& routes, const Labyrinth& labyrinth, const Player& player, CueSound& sound)
{
    RouteCell goal = {0, 0};
    uint32_t steps = 0;
    if (!NearestGoalOf(routes, labyrinth, CellOfCoordinate(player.playerZ), CellOfCoordinate(player.playerX), goal,
                       steps))
        return false;
    const double dx = double(goal.column) - double(player.playerX);
    const double dz = double(goal.row) - double(player.playerZ);
    const double distance = std::sqrt(dx * dx + dz * dz);
    const double yaw = double(player.yaw) * DEGREES_TO_RADIANS;
    const double right = distance > 1e-6 ? (dx * std::cos(yaw) - dz * std::sin(yaw)) / distance : 0.0;
    const uint64_t loudness = uint64_t(MAX_VOLUME) * BEACON_HALF_CELLS / (BEACON_HALF_CELLS + uint64_t(steps));
    sound = CueSound{CUE_BEACON, loudness > BEACON_QUIETEST ? uint32_t(loudness) : BEACON_QUIETEST,
                     int32_t(std::floor(right * PAN_RIGHT + 0.5))};
    return true;
}

}  // namespace

TickCues CuesOfTick(CueState& state, const Labyrinth& labyrinth, const Player& before, const Player& after,
                    const TickInput& input, uint32_t tickMs, bool goalBeacon)
{
    TickCues cues;
    const double walked = WalkedCells(before, after);
    if (Bumped(state, WantedCells(input.actions), walked))
        cues.sounds[cues.count++] = CueSound{CUE_BUMP, BUMP_LOUDNESS, 0};
    if (SteppedOut(state, walked)) {
        const bool right = state.rightFootNext;
        state.rightFootNext = !right;
        cues.sounds[cues.count++] =
            CueSound{right ? CUE_STEP_RIGHT : CUE_STEP_LEFT, STEP_LOUDNESS, right ? STEP_PAN : -STEP_PAN};
    }
    if (goalBeacon) ExtendGoalDistances(state.routes, labyrinth, BEACON_ROUTE_CELLS_PER_TICK);
    // A ping as a second's ticks begin, the first with the run's first tick.
    if (state.sinceBeaconMs >= BEACON_PERIOD_MS) {
        state.sinceBeaconMs %= BEACON_PERIOD_MS;
        if (goalBeacon && BeaconFrom(state.routes, labyrinth, after, cues.sounds[cues.count])) ++cues.count;
    }
    state.sinceBeaconMs += tickMs;   // ticks are at most a second long
    return cues;
}

CueSound FlowCue(Cue cue)
{
    const uint32_t loudness = cue == CUE_SOLVED || cue == CUE_BEST ? 100 : cue == CUE_MENU_MOVE ? 40 : 60;
    return CueSound{cue, loudness, 0};
}
