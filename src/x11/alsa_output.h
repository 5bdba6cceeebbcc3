// Sound through ALSA, its library opened when the game starts rather than
// linked, so the game runs (silently) where libasound.so.2 is missing. On a
// desktop ALSA's default device routes to PulseAudio or PipeWire.
// One output a process; x11/sound_x11.cpp makes it the game's sound device.
#pragma once
#include <cstddef>
#include <cstdint>

// Opens `device` ("default") of `library` for 48 kHz 16-bit stereo with at
// most SOUND_DEVICE_MAX_MS queued. False with the reason when it cannot.
bool OpenAlsaOutput(const char* library, const char* device, char* reason, size_t reasonSize);
uint32_t AlsaRoom();
void QueueAlsaFrames(const int16_t* frames, uint32_t count);
void PauseAlsaOutput(bool paused);
// Why the output stopped taking sound after it opened; "" while it works.
const char* AlsaFailure();
void CloseAlsaOutput();
