// What is watched rather than played: a best run (R), the best run's ghost
// beside the player's (G), the next cells of the way (H) and the attract mode
// of an idle main menu. The game flow starts and ends them; this keeps their
// state.
#pragma once
#include <cstdint>

#include "game/game_state.h"

// R: watch the best run of the labyrinth just solved, or of the list's row.
const unsigned KEY_WATCH = 'R';
// In play, unless bound to an action: G shows or hides the best run's ghost,
// H shows the next cells of the shortest route on the map for a while.
const unsigned KEY_GHOST = 'G';
const unsigned KEY_HINT = 'H';
const uint32_t HINT_CELLS = 8;
const uint32_t HINT_MS = 3000;
// The main menu left alone this long walks a labyrinth by itself.
const uint32_t ATTRACT_AFTER_MS = 30000;
// The attract mode's walk ends after at most this much play time.
const uint32_t ATTRACT_LONGEST_MS = 600000;

// The player's own run goes aside while another is watched, and comes back
// whole (place, time, map, the grid itself) when the watching ends.
void PutRunAside(Game& game);
void TakeRunBack(Game& game);

// The run just started plays `run` instead of the keys and the mouse; once
// it ends, `returnTo` shows.
void BeginWatching(WatchState& watching, Replay&& run, GameScreen returnTo, bool autopilot);

// The ghost stands where the best run was at this run's moment: tick for
// tick at the same Speedlimit, by the clock at another. Having reached the
// goal, it waits there.
void AdvanceGhost(RunState& run, const Labyrinth& labyrinth, uint32_t speedLimitMs);
// Whether the best run's ghost is drawn now, and whether the hint is.
bool GhostShown(const Game& game);
bool HintShown(const Game& game);
// The next cells from where the player stands, for HINT_MS of play. A run
// that asked is no record.
void ShowHint(RunState& run, const Labyrinth& labyrinth, const Player& player, uint32_t speedLimitMs);

// In the main menu: true once no key and no cursor move has come for
// ATTRACT_AFTER_MS. Elsewhere nothing is looked at, and the clock waits.
bool IdleTimeIsUp(IdleState& idle, const KeyState& keys, bool inMainMenu, uint32_t nowMs);
// The attract mode's walk from where the player stands along the shortest
// route; false when there is none.
bool PlanAttractRun(const Labyrinth& labyrinth, const Player& start, uint32_t speedLimitMs, Replay& plan);
