// libFuzzer target: a replay's bytes decoded ("QRP1" and "QRP2"); what is
// taken encodes and decodes back to the same ticks.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/replay.h"

// Two ticks match only when every field listed here is equal. The per-degree fields are compared
// exactly, so the round trip must keep them unchanged.
static bool Same(const TickInput& a, const TickInput& b)
{
    return a.actions == b.actions && a.mouseDx == b.mouseDx && a.mouseDy == b.mouseDy &&
           a.degreesPerPixel == b.degreesPerPixel && a.walk == b.walk && a.strafe == b.strafe &&
           a.lookRight == b.lookRight && a.lookDown == b.lookDown && a.lookDegreesPerTick == b.lookDegreesPerTick;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    Replay replay;
    // Refused input ends the run unchecked, so only replays the decoder takes go through the round
    // trip.
    if (DecodeReplay(data, size, replay) != ReplayRefusal::NONE) return 0;
    std::vector<unsigned char> bytes;
    // The re-encoded bytes need not equal the input; only the ticks decoded from them are
    // compared.
    EncodeReplay(replay, bytes);
    Replay back;
    // The re-encoded bytes must decode and keep the tick count before the ticks are compared in
    // order.
    if (DecodeReplay(bytes.data(), bytes.size(), back) != ReplayRefusal::NONE || back.ticks.size() != replay.ticks.size())
        std::abort();
    for (size_t k = 0; k < replay.ticks.size(); ++k)
        if (!Same(back.ticks[k], replay.ticks[k])) std::abort();
    return 0;
}
