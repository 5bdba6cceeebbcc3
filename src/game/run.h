// A run of one labyrinth: its start from a LabyrinthSource, its ticks, its
// files read again when saved anew, and its end kept as a record. What
// follows a run's end is the game flow's to decide.
#pragma once
#include <cstdint>
#include <vector>

#include "game/game_state.h"

// Reads the source's labyrinth and starts a run of it in play. A labyrinth
// that cannot be read, or has nowhere to stand, changes nothing: the one
// played, its palette and its source stay as they were.
LabyrinthRefusal StartRun(Game& game, const LabyrinthSource& source);

// The reload key in play: the labyrinth and the palette as they are on disk
// now, so an author sees an edit without leaving the game. The player keeps
// place, heading and time while the cell they stand on is still open (moved
// to its middle if a new wall now touches them), else starts again at the
// start. A file that no longer loads leaves the old grid in play.
LabyrinthRefusal ReloadRun(Game& game);

// The labyrinth's name on the solved screen: the title its picture gives it,
// else its file's name.
const char* PlayedName(const Game& game);

// Says in the menu (or over the scene) why the labyrinth named could not be
// played; it stays until a key goes down that was not held as it appeared.
void SayNotLoaded(FlowState& flow, const KeyState& keys, const char* name, const char* reason);

// While playing: the picture and palette read again once saved anew, as the
// reload key does; a failure is told only once it lasts.
void WatchRunFiles(Game& game, uint32_t nowMs);

enum class RunOutcome {
    GOING_ON,       // every tick asked for ran
    GOAL,           // the player stands in a goal cell: no further tick ran
    OUT_OF_TICKS,   // a watched run's ticks ended short of the goal
};
// The ticks due this frame of play, each run on its own so walls are met
// tick by tick. The goal is checked before each, so a slow frame never
// carries the player over it (a goal reached by the last tick is met by the
// next call). A watched run's ticks take the place of the
// keys and the mouse. `ran` counts the ticks that ran.
RunOutcome RunTicks(Game& game, uint32_t ticks, uint32_t& ran);
// A run kept unfinished, its ticks played again just after its start, each
// as it ran in play; false when the goal comes before they end or the run
// could no longer be recorded.
bool PlayKeptTicks(Game& game, const std::vector<TickInput>& ticks);
// The length of a tick: a watched run's own Speedlimit, else the settings'.
uint32_t TickLengthMs(const Game& game);

// The par of the run into run.parMs, once its search is done: waits for it
// when it still runs. A labyrinth without a goal, or whose goal the start
// cannot reach, says so for NOTICE_MS of play.
const uint32_t NOTICE_MS = 5000;
void SettlePar(RunState& run);
// SettlePar once the search has ended, never waiting: each frame of play.
void SettleParWhenFound(RunState& run);
// What the run's notice says now, or null.
const char* ShownNotice(const Game& game);
// A solved run's time offered to the records: a new best is written at once
// with its replay; a file that cannot be written keeps its old content, the
// solved screen still shows this run's best, and the player is told.
void KeepRunRecord(Game& game);

// A replay played from the start of the labyrinth in play, without a window:
// the tick at which it reaches the goal (checked before each tick, as in
// play), or NO_TICK when its ticks end first. A listener hears of each tick
// once it has run, from where the player stood before it.
const uint32_t NO_TICK = 0xFFFFFFFFu;
typedef void (*ReplayTickListener)(const Game& game, const Player& before, const TickInput& input, void* context);
uint32_t RunReplay(Game& game, const Replay& replay, ReplayTickListener listener = nullptr, void* context = nullptr);
