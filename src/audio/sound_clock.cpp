/*
 * Converts the counter's ticks since the device started into frames already heard, then mixes
 * enough to stay SOUND_DEVICE_MAX_MS ahead of them, capped at the device's room.
 */
#include "audio/sound_clock.h"

#include "audio/sound.h"
#include "platform/platform.h"

uint32_t FramesDue(SoundClock& clock, long long now, long long frequency, uint32_t room)
{
    if (frequency <= 0) return 0;
    if (!clock.running || now < clock.startCount) clock = SoundClock{true, now, 0};
    const uint64_t ticks = uint64_t(now - clock.startCount);
    // Whole seconds and the rest apart, so a long game cannot overflow.
    const uint64_t heard = ticks / uint64_t(frequency) * SOUND_RATE +
                           ticks % uint64_t(frequency) * SOUND_RATE / uint64_t(frequency);
    if (clock.framesMixed < heard) clock.framesMixed = heard;
    const uint64_t ahead = heard + uint64_t(SOUND_RATE) * SOUND_DEVICE_MAX_MS / 1000;
    // This cannot underflow, because framesMixed never passes an earlier ahead and heard only
    // grows between restarts. At 48 kHz and 40 ms, ahead is heard + 1920.
    const uint64_t due = ahead - clock.framesMixed;
    const uint32_t frames = due < room ? uint32_t(due) : room;
    clock.framesMixed += frames;
    return frames;
}
