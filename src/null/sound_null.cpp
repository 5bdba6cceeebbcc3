// The sound device of the native tools and tests: none, unless a test asks
// for a stand-in that keeps what it is given.
#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "null/null_platform.h"

namespace {

bool present = false;
bool open = false;
bool paused = false;
uint32_t room = 0;
std::vector<int16_t> queued;

}  // namespace

void NullSoundSetDevice(bool isPresent, uint32_t framesOfRoom)
{
    present = isPresent;
    room = framesOfRoom;
    queued.clear();
}

const std::vector<int16_t>& NullSoundQueued()
{
    return queued;
}

bool NullSoundPaused()
{
    return paused;
}

bool OpenSoundDevice(char* reason, size_t reasonSize)
{
    open = present;
    paused = false;
    if (!open) std::snprintf(reason, reasonSize, "no sound device in this build");
    return open;
}

uint32_t SoundDeviceRoom()
{
    return open && !paused ? room : 0;
}

void QueueSoundFrames(const int16_t* frames, uint32_t count)
{
    if (open && !paused) queued.insert(queued.end(), frames, frames + 2 * size_t(count));
}

void PauseSoundDevice(bool isPaused)
{
    paused = isPaused;
}

const char* SoundDeviceFailure()
{
    return "";
}

void CloseSoundDevice()
{
    open = false;
}
