#include "app/frame_clock.h"

#include "app/sound_spine.h"
#include "app/trace.h"
#include "game/game_flow.h"
#include "game/run.h"
#include "game/tick_pacing.h"
#include "platform/platform.h"

// Nothing moves in the menus or on the solved screen unless something happens:
// they are drawn only when their picture changes, and their frames, which
// follow the keys, the pad, the sound and the timers, need come no faster
// than a screen shows them.
static const uint32_t STILL_SCREEN_FRAME_LIMIT = 60;

// Frames slower than this are played slower: catching up more at once would
// carry the player through cells between two pictures.
static const uint32_t MAX_CATCH_UP_MS = 250;

struct FrameClock {
    TickClock tickClock = {1, 0, 0};
    bool playFlowing = false;
    long long frameStart = 0;
};
static FrameClock frameClock;

void ResetFrameClock()
{
    frameClock = FrameClock{};
    RestartTickClock();
}

void RestartTickClock()
{
    StartTickClock(frameClock.tickClock, PlatformCounterFrequency(), PlatformCounter());
    frameClock.playFlowing = false;
}

void StartFrameCount()
{
    frameClock.frameStart = PlatformCounter();
}

void NotePlayFlowing(bool flowing)
{
    frameClock.playFlowing = flowing;
}

static uint32_t MaxTicksThisFrame(const Game& game)
{
    const uint32_t speedLimitMs = TickLengthMs(game);
    if (!frameClock.playFlowing || speedLimitMs == 0 || speedLimitMs >= MAX_CATCH_UP_MS) return 1;
    return MAX_CATCH_UP_MS / speedLimitMs;
}

void RunDueTicks(Game& game)
{
    const uint32_t ticks =
        TakeTicks(frameClock.tickClock, PlatformCounter(), TickLengthMs(game), MaxTicksThisFrame(game));
    if (ticks == 0) RunPlayTicks(game, 0);
    for (uint32_t k = 0; k < ticks; ++k) {
        const Player before = game.player;
        if (RunPlayTicks(game, 1) == 0) break;
        HearTick(game, before);
        TraceTick(game);
    }
}

// Without a limit a frame gives up the processor for a millisecond, as it
// always has; with one it sleeps out the rest of its share of the second.
// The ticks follow the clock either way.
void SleepOutFrame(const Game& game)
{
    uint32_t limit = game.options.frameLimit;
    if (!IsPlaying(game) && (limit == 0 || limit > STILL_SCREEN_FRAME_LIMIT)) limit = STILL_SCREEN_FRAME_LIMIT;
    const long long frequency = PlatformCounterFrequency();
    if (limit == 0 || frequency <= 0) {
        PlatformSleepMs(1);
        frameClock.frameStart = PlatformCounter();
        return;
    }
    const long long end = frameClock.frameStart + frequency / limit;
    long long now = PlatformCounter();
    // A sleep may last a little longer than asked: whole milliseconds only,
    // the last part left to the next frame's start.
    while (end - now >= frequency / 1000) {
        const unsigned ms = unsigned((end - now) * 1000 / frequency);
        PlatformSleepMs(ms < SOUND_TOP_UP_MS ? ms : SOUND_TOP_UP_MS);
        TopUpSound();
        now = PlatformCounter();
    }
    // A frame far behind (a window dragged, say) starts the count afresh.
    frameClock.frameStart = now - end > frequency / limit ? now : end;
}

uint32_t NowMs()
{
    return uint32_t(CounterMs(PlatformCounter()));
}

long long CounterMs(long long span)
{
    const long long ticksPerMs = PlatformCounterFrequency() / 1000;
    return span / (ticksPerMs > 0 ? ticksPerMs : 1);
}
