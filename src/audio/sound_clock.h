// How much sound to mix each frame. A real device asks for what it has room
// for; one that takes everything at once (ALSA's file plugin over its null
// device, which the tests capture through) is held to the counter, so what
// is written stays in step with what is seen either way.
#pragma once
#include <cstdint>

struct SoundClock {
    bool running = false;
    long long startCount = 0;   // the counter when the device started empty
    uint64_t framesMixed = 0;   // since then
};

// The frames to mix now: what the counter says has been heard since the
// start plus SOUND_DEVICE_MAX_MS ahead, less what was mixed, and never more
// than `room`. Time the game stalled through is not made up: the device ran
// dry meanwhile, and catching up would only play the stall's cues late.
// Stop the clock (running = false) when the device is paused or reopened.
uint32_t FramesDue(SoundClock& clock, long long now, long long frequency, uint32_t room);
