// The game flow: what a frame's keys do on each screen, and what follows the
// end of a run. The run, watching, the menus and the options pages are rooms
// of their own (run.h, watching.h, menus.h, options_page.h); this joins them.
#pragma once
#include <cstdint>

#include "game/game_state.h"
#include "game/menus.h"
#include "game/run.h"
#include "game/watching.h"

void HandleFlowKeys(Game& game);

// Plays the source's labyrinth; a list row becomes the selected labyrinth.
// One that cannot be played changes nothing and says why in the menu.
bool StartLabyrinth(Game& game, const LabyrinthSource& source);
bool StartListedLabyrinth(Game& game, uint32_t index);
// The picture at `path`, with the Palette.txt beside it when there is one;
// a replay there is raced (race.h).
bool StartOutsideLabyrinth(Game& game, const char* path);

// The ticks due this frame of play; a run that reaches its goal or ends is
// followed by what comes next (the solved screen, or the screen a watching
// began on). Returns the ticks that ran.
uint32_t RunPlayTicks(Game& game, uint32_t ticks);
void FinishLabyrinth(Game& game);

// In the main menu, with no run to resume: once the menu has been left alone
// for ATTRACT_AFTER_MS, the current labyrinth (or the first) is walked along
// its shortest route, watched as a best run is; any key ends it.
void FollowIdleTime(Game& game, uint32_t nowMs);

void EnterPlayView();
void EnterMenuView();
