// The frame's clock: which ticks of play are due, how many a slow frame may
// catch up, and the rest of a frame's share of the second slept out.
#pragma once

#include <cstdint>

#include "game/game_state.h"

// As a process starts: no frame begun, the ticks counted from now.
void ResetFrameClock();
// The ticks are counted afresh from now, with nothing to catch up.
void RestartTickClock();
// The frame under way began now.
void StartFrameCount();
// True while frames of play follow each other without a pause; only then are
// a slow frame's ticks caught up. A menu, a focus change or a full-screen
// switch is a pause.
void NotePlayFlowing(bool flowing);
// The ticks due since the last frame, one at a time, so each is heard and has
// its trace line; the goal is checked as in one call.
void RunDueTicks(Game& game);
// The rest of the frame's share of the second, slept out; sound is topped up
// meanwhile.
void SleepOutFrame(const Game& game);
// Milliseconds of the counter, wrapping after 49 days (the watch allows for it).
uint32_t NowMs();
// Whole milliseconds in a span of the counter.
long long CounterMs(long long span);
