// The native game's sound device: ALSA's default device.
#include "platform/platform.h"
#include "x11/alsa_output.h"

// Each sound operation of the platform forwards to the matching ALSA output call and keeps no
// state of its own here.
bool OpenSoundDevice(char* reason, size_t reasonSize)
{
    // The library file name and ALSA's "default" device are fixed here, while reason and
    // reasonSize pass through unchanged.
    return OpenAlsaOutput("libasound.so.2", "default", reason, reasonSize);
}

uint32_t SoundDeviceRoom()
{
    return AlsaRoom();
}

void QueueSoundFrames(const int16_t* frames, uint32_t count)
{
    QueueAlsaFrames(frames, count);
}

void PauseSoundDevice(bool paused)
{
    PauseAlsaOutput(paused);
}

const char* SoundDeviceFailure()
{
    return AlsaFailure();
}

void CloseSoundDevice()
{
    CloseAlsaOutput();
}
