// The Windows game's sound device: waveOut of winmm, which every Windows has.
// A ring of small buffers, each handed to waveOut as it is filled and taken
// back once played, so nothing here waits and at most SOUND_DEVICE_MAX_MS is
// queued.
#include "win32/win32_local.h"

#include <mmsystem.h>

#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "platform/platform.h"

namespace {

const unsigned BUFFERS = 8;
// Dividing by 1000 first keeps the product small. Each row of samples holds twice BUFFER_FRAMES
// int16_t values, one pair per stereo frame. At 48 kHz, 5 ms is 240 frames, or 960 bytes.
const uint32_t BUFFER_FRAMES = SOUND_RATE / 1000 * SOUND_DEVICE_MAX_MS / BUFFERS;   // 5 ms each

HWAVEOUT device = nullptr;
WAVEHDR headers[BUFFERS];
int16_t samples[BUFFERS][2 * BUFFER_FRAMES];
unsigned next = 0;   // the buffer filled next; they come back from waveOut in the order they went
bool paused = false;
// Set only when a write fails after the device has opened; each open empties it.
char failure[160] = "";

void Describe(MMRESULT result, const char* what, char* text, size_t size)
{
    char words[MAXERRORLENGTH] = "";
    // When winmm has no text for the code, the number itself is reported.
    if (waveOutGetErrorTextA(result, words, sizeof words) != MMSYSERR_NOERROR)
        std::snprintf(words, sizeof words, "error %u", unsigned(result));
    std::snprintf(text, size, "waveOut %s: %s", what, words);
}

bool IsFree(const WAVEHDR& header)
{
    // WHDR_INQUEUE is set by waveOutWrite and cleared once the buffer has played or been reset, so
    // a header is free in both of those cases.
    return (header.dwFlags & WHDR_INQUEUE) == 0;
}

void ReleaseDevice()
{
    // The reset hands back every queued buffer first, so the headers can be unprepared and the
    // device closed.
    waveOutReset(device);
    for (WAVEHDR& header : headers)
        if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device, &header, sizeof header);
    waveOutClose(device);
    device = nullptr;
}

}  // namespace

bool OpenSoundDevice(char* reason, size_t reasonSize)
{
    // Any earlier device is closed first, so no header is ever prepared twice.
    CloseSoundDevice();
    failure[0] = '\0';
    paused = false;
    next = 0;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = SOUND_RATE;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = SOUND_RATE * 4;
    // With CALLBACK_NULL nothing is notified; buffers are polled through their header flags.
    MMRESULT result = waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if (result != MMSYSERR_NOERROR) {
        device = nullptr;
        Describe(result, "open", reason, reasonSize);
        return false;
    }
    // The loop stops at the first failed prepare; ReleaseDevice unprepares only the headers
    // flagged as prepared.
    for (unsigned k = 0; k < BUFFERS && result == MMSYSERR_NOERROR; ++k) {
        headers[k] = WAVEHDR{};
        headers[k].lpData = reinterpret_cast<LPSTR>(samples[k]);
        headers[k].dwBufferLength = sizeof samples[k];
        result = waveOutPrepareHeader(device, &headers[k], sizeof headers[k]);
    }
    if (result != MMSYSERR_NOERROR) {
        Describe(result, "prepare", reason, reasonSize);
        ReleaseDevice();
        return false;
    }
    return true;
}

uint32_t SoundDeviceRoom()
{
    if (!device || paused) return 0;
    uint32_t room = 0;
    // Buffers are filled strictly in turn, so counting stops at the first busy one. With next at
    // 6, buffers 6 and 7 free and 0 busy, room is 2 * BUFFER_FRAMES.
    for (unsigned k = 0; k < BUFFERS && IsFree(headers[(next + k) % BUFFERS]); ++k) room += BUFFER_FRAMES;
    return room;
}

void QueueSoundFrames(const int16_t* frames, uint32_t count)
{
    while (device && !paused && count > 0 && IsFree(headers[next])) {
        WAVEHDR& header = headers[next];
        // A short count fills only part of a buffer, and dwBufferLength shrinks to match at 4
        // bytes a frame.
        const uint32_t taken = count < BUFFER_FRAMES ? count : BUFFER_FRAMES;
        std::memcpy(header.lpData, frames, size_t(taken) * 4);
        header.dwBufferLength = taken * 4;
        header.dwFlags &= ~WHDR_DONE;
        const MMRESULT result = waveOutWrite(device, &header, sizeof header);
        if (result != MMSYSERR_NOERROR) {
            Describe(result, "write", failure, sizeof failure);
            // Once the device is closed, room reads 0 and queueing does nothing; the reason is
            // kept in failure.
            ReleaseDevice();
            return;
        }
        next = (next + 1) % BUFFERS;
        frames += 2 * size_t(taken);
        count -= taken;
    }
}

// waveOutReset hands every queued buffer back at once, unplayed.
void PauseSoundDevice(bool pause)
{
    if (!device || pause == paused) return;
    paused = pause;
    // While paused, room is 0, so nothing is queued until the pause ends.
    if (pause) waveOutReset(device);
}

const char* SoundDeviceFailure()
{
    return failure;
}

void CloseSoundDevice()
{
    if (device) ReleaseDevice();
}
