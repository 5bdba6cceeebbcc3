/*
 * Moves the player's run aside and back around the watching of another run, and keeps the state of
 * the ghost, the hint and the idle clock behind the attract mode. PutRunAside and TakeRunBack work
 * as a pair: the first moves the source, run, player, grid and map into flow.watching.saved, and
 * the second moves them back and empties that slot. AdvanceGhost plays the best run's ticks on the
 * ghost's own pose up to this run's moment. ShowHint and PlanAttractRun ask the route code for a
 * way to a goal.
 */
#include "game/watching.h"

#include <utility>

#include "game/autopilot.h"
#include "labyrinth/route.h"
#include "platform/platform.h"

void PutRunAside(Game& game)
{
    FlowState& flow = game.flow;
    SavedRun& saved = flow.watching.saved;
    saved.source = flow.source;
    saved.run = std::move(flow.run);
    saved.player = game.player;
    AdoptLabyrinth(saved.labyrinth, game.labyrinth);
    saved.map = std::move(game.map);
    saved.labyrinthInProgress = flow.labyrinthInProgress;
}

void TakeRunBack(Game& game)
{
    FlowState& flow = game.flow;
    SavedRun& saved = flow.watching.saved;
    flow.source = saved.source;
    flow.run = std::move(saved.run);
    game.player = saved.player;
    AdoptLabyrinth(game.labyrinth, saved.labyrinth);
    const bool mapShown = game.map.mapShown;   // the player's choice, whoever's run it showed
    game.map = std::move(saved.map);
    game.map.mapShown = mapShown;
    flow.labyrinthInProgress = saved.labyrinthInProgress;
    // The saved slot is reset so that the next PutRunAside starts from empty.
    saved = SavedRun{};
}

void BeginWatching(WatchState& watching, Replay&& run, GameScreen returnTo, bool autopilot)
{
    watching.active = true;
    watching.autopilot = autopilot;
    watching.run = std::move(run);
    watching.tick = 0;
    watching.returnTo = returnTo;
}

void AdvanceGhost(RunState& run, const Labyrinth& labyrinth, uint32_t speedLimitMs)
{
    GhostState& ghost = run.ghost;
    const Replay& best = ghost.best;
    // When the two Speedlimits match, or either is 0, the ghost follows tick for tick, which also
    // avoids a division by zero. Otherwise the run's elapsed milliseconds are divided by the best
    // run's tick length: for example, 1000 ms with a best run at 20 ms gives tick 50.
    const bool sameTicks = best.speedLimitMs == speedLimitMs || best.speedLimitMs == 0 || speedLimitMs == 0;
    const uint64_t due = sameTicks ? run.ticks : run.solveTimeMs / best.speedLimitMs;
    // The ghost only moves forward and stops at the best run's last tick, so once that run has
    // ended it stays where it ended.
    while (ghost.tick < best.ticks.size() && ghost.tick < due) {
        const TickInput& input = best.ticks[ghost.tick++];
        // A recorded marker is toggled at the ghost's current cell before that tick's move is run.
        if (input.marker)
            ToggleMarker(ghost.markers, CellOfCoordinate(ghost.pose.playerZ), CellOfCoordinate(ghost.pose.playerX));
        RunTick(ghost.pose, labyrinth, input);
    }
}

bool GhostShown(const Game& game)
{
    const GhostState& ghost = game.flow.run.ghost;
    // The ghost shows when the option is on or a race is run, but never while another run is
    // watched and never without ticks.
    return (game.options.ghost || ghost.racing) && !game.flow.watching.active && !ghost.best.ticks.empty();
}

bool HintShown(const Game& game)
{
    const RunState& run = game.flow.run;
    return !run.hint.cells.empty() && run.ticks < run.hint.untilTick && !game.flow.watching.active;
}

void ShowHint(RunState& run, const Labyrinth& labyrinth, const Player& player, uint32_t speedLimitMs)
{
    const int32_t row = CellOfCoordinate(player.playerZ);
    const int32_t column = CellOfCoordinate(player.playerX);
    if (!RouteToGoal(labyrinth, row, column, HINT_CELLS, run.hint.cells) || run.hint.cells.empty()) return;
    // A Speedlimit of 0 counts as 1 ms, and HINT_MS is rounded up to whole ticks. For example, at
    // 7 ms, (3000 + 6) / 7 gives 429 ticks.
    const uint32_t tickMs = speedLimitMs > 0 ? speedLimitMs : 1;
    run.hint.untilTick = run.ticks + (HINT_MS + tickMs - 1) / tickMs;
    // The run is marked assisted only when a route with cells was found.
    run.assisted = true;
}

bool IdleTimeIsUp(IdleState& idle, const KeyState& keys, bool inMainMenu, uint32_t nowMs)
{
    // Outside the main menu, input is taken as present, so the clock is held at now and the wait
    // starts afresh on returning to the menu.
    bool input = !inMainMenu;
    int x = 0, y = 0;
    if (!input && PlatformGetCursorPos(x, y)) input = x != idle.cursorX || y != idle.cursorY;
    idle.cursorX = x;
    idle.cursorY = y;
    for (unsigned code = 0; code < KEY_CODES && !input; ++code)
        input = IsHeld(keys, code) || WentUp(keys, code) || PressedFromUp(keys, code);
    // The first call made without a running clock only starts it and never reports the time as up.
    if (input || !idle.clockRunning) {
        idle.sinceMs = nowMs;
        idle.clockRunning = true;
        return false;
    }
    // The subtraction is unsigned, so it still gives the elapsed time across a wrap of the
    // millisecond clock.
    return nowMs - idle.sinceMs >= ATTRACT_AFTER_MS;
}

bool PlanAttractRun(const Labyrinth& labyrinth, const Player& start, uint32_t speedLimitMs, Replay& plan)
{
    const uint32_t tickMs = speedLimitMs > 0 ? speedLimitMs : 1;
    plan.labyrinthHash = labyrinth.pictureHash;
    plan.speedLimitMs = speedLimitMs;
    // The walk is limited to ATTRACT_LONGEST_MS counted in ticks: for example, 600000 / 10 gives
    // 60000 ticks. An empty plan counts as no route.
    return PlanAutopilot(labyrinth, start, ATTRACT_LONGEST_MS / tickMs, plan.ticks) && !plan.ticks.empty();
}
