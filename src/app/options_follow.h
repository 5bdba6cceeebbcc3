// The options as Options.ini and the window last took them: a change on the
// options page shows at once, and the file is written when the pages are
// left, and only if something differs from it.
#pragma once

#include "game/game_state.h"

struct OptionsFollow {
    Options asRead;             // Options.ini as read or last written
    Options applied;            // what the window and GL were last fitted to
    bool swapControl = false;   // the driver lets the game set the swap interval
};

// Each frame: the view, the swap interval and the text fitted to what changed.
void FollowOptions(OptionsFollow& follow, Game& game, const char* optionsFile);
