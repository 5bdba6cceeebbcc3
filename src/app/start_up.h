// What a start of the game waits for before its first picture, and what waits
// for that picture instead: the wall pictures (unless it shows play) and the
// sounds, whose reading and device would take the processor from the window's
// making.
#pragma once

#include "app/command_line.h"
#include "game/game_state.h"

// The parts of the wait, in the order they run, told together just before
// the first picture: "frame" is the loop up to that picture swapped, its
// drawing included; "textures" is 0 unless the picture is of play.
enum class StartUpPart { FILES, LIST, WINDOW, FONT, TEXTURES, FRAME };

// The clock starts here, and the command line's sound file is noted for later.
void BeginStartUp(const CommandLine& commandLine);
// The time since the last part ended goes to `part` (added, so a part may
// come back).
void EndStartUpPart(StartUpPart part);
bool FirstPictureShown();
// Before a picture is drawn: the wall pictures, once, when it shows play.
void ReadyForPicture(const Game& game);
// After a picture is swapped: the first one is told (its parts, then the
// time since the start), and the wall pictures and the sounds follow it.
void NotePictureSwapped(const Options& options);
