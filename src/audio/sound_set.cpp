/*
 * Names each cue's file and reads every cue's WAV from a folder prefix into the set. A refused
 * file leaves its cue with an empty Sound, which StartVoice ignores, so PlayCue on it starts
 * nothing.
 */
#include "audio/sound_set.h"

#include <cstdio>

namespace {

const char* const CUE_FILES[CUE_COUNT] = {"step-left.wav",  "step-right.wav", "bump.wav",       "solved.wav",
                                          "best.wav",       "menu-move.wav",  "menu-choose.wav", "beacon.wav"};

}  // namespace

const char* CueFileName(Cue cue)
{
    // A cue past the table gives the empty name instead of reading beyond it.
    return cue < CUE_COUNT ? CUE_FILES[cue] : "";
}

void LoadSoundSet(SoundSet& set, const char* folder, SoundRefusal (&refusals)[CUE_COUNT])
{
    for (unsigned cue = 0; cue < CUE_COUNT; ++cue) {
        char path[1024];
        const int length = std::snprintf(path, sizeof path, "%s%s", folder ? folder : "", CUE_FILES[cue]);
        Sound read;
        // A path that snprintf cut short or failed to format counts as unreadable, so no truncated
        // name is ever loaded.
        refusals[cue] = length > 0 && size_t(length) < sizeof path ? LoadSound(read, path) : SoundRefusal::CANNOT_READ;
        // A file refused now leaves its cue silent, not with the sound of before.
        FreeSound(set.sounds[cue]);
        set.sounds[cue] = read;
    }
}

void FreeSoundSet(SoundSet& set)
{
    for (Sound& sound : set.sounds) FreeSound(sound);
}

void PlayCue(Mixer& mixer, const SoundSet& set, const CueSound& sound)
{
    if (sound.cue < CUE_COUNT) StartVoice(mixer, set.sounds[sound.cue], sound.loudness, sound.pan);
}
