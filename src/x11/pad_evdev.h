// The native game's pad: the first evdev node with BTN_SOUTH and ABS_X and
// ABS_Y, in /dev/input or in the folder QUORVEL_INPUT_DIR names. There a
// FIFO or a file named event* that is no device counts as a standard pad
// (XInput's ranges, up negative as evdev has it) and is read as
// input_event records, which is how the game is tested without a pad.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// PollPad, TakePadNote and ClosePad of platform.h, for the native game.
bool PollEvdevPad(uint32_t nowMs, PadState& pad);
bool TakeEvdevNote(char* text, size_t size);
// Lets the pad go and forgets every node seen and every note told.
void CloseEvdevPad();
