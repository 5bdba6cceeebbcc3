#include "x11/alsa_output.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>

#include "audio/sound.h"
#include "platform/platform.h"

// Only ALSA's declarations are used here: each function is looked up in the
// library at run time, and its type comes from the header, so a mismatch is
// a compile error rather than a crash.

namespace {

struct AlsaCalls {
    decltype(&snd_pcm_open) open;
    decltype(&snd_pcm_set_params) setParams;
    decltype(&snd_pcm_get_params) getParams;
    decltype(&snd_pcm_avail_update) availUpdate;
    decltype(&snd_pcm_writei) writei;
    decltype(&snd_pcm_recover) recover;
    decltype(&snd_pcm_state) state;
    decltype(&snd_pcm_start) start;
    decltype(&snd_pcm_drop) drop;
    decltype(&snd_pcm_prepare) prepare;
    decltype(&snd_pcm_close) close;
    decltype(&snd_strerror) strerror;
    decltype(&snd_lib_error_set_handler) setErrorHandler;
};

struct NamedCall {
    const char* name;
    void** slot;
};

AlsaCalls alsa;
void* library = nullptr;
snd_pcm_t* pcm = nullptr;
snd_pcm_uframes_t bufferFrames = 0;
bool paused = false;
char failure[160] = "";

const uint32_t MAX_QUEUED_FRAMES = SOUND_RATE / 1000 * SOUND_DEVICE_MAX_MS;

// ALSA writes its own complaints to stderr (a missing card, a bad
// configuration line); the reason we keep says it once, in the trace.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

bool FindCalls(char* reason, size_t reasonSize, const char* libraryName)
{
    const NamedCall calls[] = {
        {"snd_pcm_open", reinterpret_cast<void**>(&alsa.open)},
        {"snd_pcm_set_params", reinterpret_cast<void**>(&alsa.setParams)},
        {"snd_pcm_get_params", reinterpret_cast<void**>(&alsa.getParams)},
        {"snd_pcm_avail_update", reinterpret_cast<void**>(&alsa.availUpdate)},
        {"snd_pcm_writei", reinterpret_cast<void**>(&alsa.writei)},
        {"snd_pcm_recover", reinterpret_cast<void**>(&alsa.recover)},
        {"snd_pcm_state", reinterpret_cast<void**>(&alsa.state)},
        {"snd_pcm_start", reinterpret_cast<void**>(&alsa.start)},
        {"snd_pcm_drop", reinterpret_cast<void**>(&alsa.drop)},
        {"snd_pcm_prepare", reinterpret_cast<void**>(&alsa.prepare)},
        {"snd_pcm_close", reinterpret_cast<void**>(&alsa.close)},
        {"snd_strerror", reinterpret_cast<void**>(&alsa.strerror)},
        {"snd_lib_error_set_handler", reinterpret_cast<void**>(&alsa.setErrorHandler)},
    };
    for (const NamedCall& call : calls) {
        *call.slot = dlsym(library, call.name);
        if (!*call.slot) {
            std::snprintf(reason, reasonSize, "%s has no %s", libraryName, call.name);
            return false;
        }
    }
    return true;
}

bool OpenLibrary(const char* libraryName, char* reason, size_t reasonSize)
{
    if (!library) library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::snprintf(reason, reasonSize, "%s not found", libraryName);
        return false;
    }
    if (FindCalls(reason, reasonSize, libraryName)) return true;
    // The library stays loaded: ALSA's plugins may have registered with it.
    return false;
}

// Non-blocking, so no call below ever waits for the device. ALSA may choose
// a longer buffer than asked for; we never fill more than MAX_QUEUED_FRAMES.
bool OpenDevice(const char* device, char* reason, size_t reasonSize)
{
    alsa.setErrorHandler(Quiet);
    int error = alsa.open(&pcm, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (error < 0) {
        pcm = nullptr;
        std::snprintf(reason, reasonSize, "ALSA device %s: %s", device, alsa.strerror(error));
        return false;
    }
    snd_pcm_uframes_t periodFrames = 0;
    error = alsa.setParams(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2, SOUND_RATE, 1,
                           SOUND_DEVICE_MAX_MS * 1000);
    if (error >= 0) error = alsa.getParams(pcm, &bufferFrames, &periodFrames);
    if (error < 0) {
        std::snprintf(reason, reasonSize, "ALSA device %s takes no 48 kHz 16-bit stereo: %s", device,
                      alsa.strerror(error));
        alsa.close(pcm);
        pcm = nullptr;
        return false;
    }
    return true;
}

void Fail(const char* what, int error)
{
    std::snprintf(failure, sizeof failure, "ALSA %s: %s", what, alsa.strerror(error));
    alsa.close(pcm);
    pcm = nullptr;
}

// An underrun (the game stalled) or a suspend is recovered from; anything
// else ends the output.
bool Recovered(const char* what, int error)
{
    if (error == -EAGAIN) return true;
    if ((error == -EPIPE || error == -ESTRPIPE) && alsa.recover(pcm, error, 1) >= 0) return true;
    Fail(what, error);
    return false;
}

}  // namespace

bool OpenAlsaOutput(const char* libraryName, const char* device, char* reason, size_t reasonSize)
{
    CloseAlsaOutput();
    failure[0] = '\0';
    paused = false;
    return OpenLibrary(libraryName, reason, reasonSize) && OpenDevice(device, reason, reasonSize);
}

uint32_t AlsaRoom()
{
    if (!pcm || paused) return 0;
    snd_pcm_sframes_t avail = alsa.availUpdate(pcm);
    if (avail < 0) {
        if (!Recovered("avail", int(avail))) return 0;
        avail = alsa.availUpdate(pcm);
        if (avail < 0) return 0;
    }
    const uint64_t free = uint64_t(avail) < bufferFrames ? uint64_t(avail) : bufferFrames;
    const uint64_t queued = bufferFrames - free;
    if (queued >= MAX_QUEUED_FRAMES) return 0;
    const uint64_t room = MAX_QUEUED_FRAMES - queued;
    return uint32_t(room < free ? room : free);
}

void QueueAlsaFrames(const int16_t* frames, uint32_t count)
{
    if (!pcm || paused || count == 0) return;
    snd_pcm_sframes_t written = alsa.writei(pcm, frames, count);
    if (written < 0) {
        if (!Recovered("write", int(written))) return;
        written = alsa.writei(pcm, frames, count);
        if (written < 0) return;   // dropped: the next frame writes again
    }
    // The stream starts by itself only once its whole buffer is full, which
    // a buffer longer than we fill never is.
    if (alsa.state(pcm) == SND_PCM_STATE_PREPARED) alsa.start(pcm);
}

void PauseAlsaOutput(bool pause)
{
    if (!pcm || pause == paused) return;
    paused = pause;
    const int error = pause ? alsa.drop(pcm) : alsa.prepare(pcm);
    if (error < 0) Fail(pause ? "drop" : "prepare", error);
}

const char* AlsaFailure()
{
    return failure;
}

void CloseAlsaOutput()
{
    if (pcm) alsa.close(pcm);
    pcm = nullptr;
}
