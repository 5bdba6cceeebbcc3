// The pad, once a frame: read through the platform and handed to the game,
// what its search finds and each press of a button told in the trace.
#pragma once
#include <cstdint>

struct Game;

// After the frame's keys are taken, before the ticks.
void PollPadForFrame(Game& game, uint32_t nowMs);
