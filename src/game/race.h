// Racing anyone's run: a replay given to the game (on its command line, or
// dropped on it) finds the labyrinth it was run in by the content hash it
// names, beside the replay first and then in the labyrinth folder, and that
// run goes beside the player's as the ghost, whatever the player's own best.
#pragma once

#include "game/game_state.h"

// A replay by its name: "*.qrp", any case.
bool IsReplayFile(const char* path);

// Starts the replay's labyrinth with the replay as the ghost. A replay that
// cannot be read, or whose labyrinth is not found, says so in the menu and
// starts nothing.
bool StartRace(Game& game, const char* replayPath);
