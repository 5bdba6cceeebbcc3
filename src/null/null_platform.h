// The in-memory stand-ins of the native tests' platform: a window rectangle,
// a cursor position and whether the cursor is shown, the window system's
// extension list, the sound device and the pad.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/platform.h"

void PlatformFakeSetWindowRect(const PlatformRect* rect);   // null: no window
void PlatformFakeSetCursorPos(int x, int y);
bool PlatformFakeCursorShown();

// What WindowSystemExtensions reports (null: none).
void NullWindowSetExtensions(const char* extensions);

// The sound device: none (the start), or one with `room` frames free at every
// call that keeps the frames queued to it, from this call on.
void NullSoundSetDevice(bool present, uint32_t room);
const std::vector<int16_t>& NullSoundQueued();
bool NullSoundPaused();

// The pad the next polls read (connected or not), and a note for the next
// TakePadNote to tell (null: none).
void NullPadSet(const PadState& pad, const char* note = nullptr);
