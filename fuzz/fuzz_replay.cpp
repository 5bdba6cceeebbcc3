// libFuzzer target: a replay file's bytes. One that decodes encodes back to
// the very same bytes: nothing is read that the game would not write.
#include <cstdlib>
#include <vector>

#include "game/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Replay replay;
    if (DecodeReplay(data, size, replay) != ReplayRefusal::NONE) return 0;
    std::vector<unsigned char> again;
    EncodeReplay(replay, again);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    return 0;
}
