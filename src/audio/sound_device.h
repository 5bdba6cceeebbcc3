// The sound device as the app sees it: one per process, 48 kHz 16-bit stereo,
// fed a frame's worth of mixed sound at a time. Each platform implements it
// once: waveOut in win32/, ALSA in x11/, a stand-in in null/. None of these
// calls ever waits on the device.
#pragma once
#include <cstddef>
#include <cstdint>

// At most this much sound is queued ahead of what is heard, so a bump is
// heard with the step that caused it.
const uint32_t SOUND_DEVICE_MAX_MS = 40;

// False, with the reason in `reason`, when there is no device to play on:
// the game then plays silently.
bool OpenSoundDevice(char* reason, size_t reasonSize);
// Frames the device takes now without waiting; 0 while closed or paused.
uint32_t SoundDeviceRoom();
// Queues up to the room's frames (left then right sample); a device that
// fails on the way falls silent and takes no more.
void QueueSoundFrames(const int16_t* frames, uint32_t count);
// Paused: what is queued is dropped at once and nothing more is taken, so
// the game falls silent as the window loses the focus. Resumed: the device
// starts empty.
void PauseSoundDevice(bool paused);
// Why a device that opened stopped taking sound; "" while it works. The
// game says it once and plays on silently.
const char* SoundDeviceFailure();
void CloseSoundDevice();
