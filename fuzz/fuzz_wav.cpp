// libFuzzer target: the WAV reader on a whole file held in memory, and what
// it accepts played through the mixer to its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "audio/mixer.h"
#include "audio/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Sound sound;
    if (DecodeWav(sound, data, size) != SoundRefusal::NONE) {
        if (sound.frames || sound.frameCount) std::abort();   // a refusal leaves nothing behind
        return 0;
    }
    if (!sound.frames || sound.frameCount == 0 || sound.frameCount > MAX_SOUND_SECONDS * SOUND_RATE) std::abort();
    Mixer mixer;
    mixer.volume = 100;
    StartVoice(mixer, sound, 100, int32_t(size % 201) - 100);
    int16_t out[2 * 1024];
    // Every frame is read once, the last one included.
    for (uint32_t mixed = 0; mixed <= sound.frameCount; mixed += 1024) MixFrames(mixer, out, 1024);
    if (mixer.voices[0].sound) std::abort();
    FreeSound(sound);
    return 0;
}
