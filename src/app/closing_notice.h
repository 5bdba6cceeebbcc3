// A file the game could not write as it ends (Quorvel.ini, Options.ini) is
// told in the window before it closes, as any other save is told in play.
#pragma once

#include "game/game_state.h"

const unsigned CLOSING_NOTICE_MS = 3000;

// Draws the last screen with the notice for CLOSING_NOTICE_MS, then returns.
void ShowNoticeBeforeClosing(const Game& game);
