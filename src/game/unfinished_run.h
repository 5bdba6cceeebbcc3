// A run left unfinished when the game ends, kept so that the next start goes
// on with it exactly: its ticks are played again from the labyrinth's start,
// so a run resumed and finished is a record like any other. One at a time,
// the latest, as "Replays/unfinished.qrp" beside the best runs.
#pragma once
#include <cstddef>

#include "game/game_state.h"

const char UNFINISHED_RUN_NAME[] = "unfinished.qrp";

// "Replays/unfinished.qrp" in the platform's spelling, in the game's folder of replays.
void UnfinishedRunPath(const Records& records, char* path, size_t size);

// At the end of the game: the player's run in progress (aside while another is
// watched) is written; without one, any kept before is dropped. A run that
// cannot be played again from its start (read again on the way, shown the
// way, or of a labyrinth from outside the list) keeps nothing.
WriteRefusal KeepUnfinishedRun(Game& game);
// The run kept ended or gave way to another.
void DropUnfinishedRun(const Game& game);

// At start: the kept run of the list's current labyrinth played again without
// a window, and the main menu shown over it, as Escape from play leaves it.
// A file that is damaged, or no longer fits the picture, is dropped and the
// player told why. True when a run was resumed.
bool ResumeUnfinishedRun(Game& game);
