// The game's sounds, one file for each cue in the sound folder beside the
// images, read at start-up. A player may replace any of them; a file that is
// missing or refused silences its own cue and no other.
#pragma once

#include "audio/cues.h"
#include "audio/mixer.h"
#include "audio/sound.h"

const char SOUNDS_FOLDER[] = "Sounds\\";

struct SoundSet {
    Sound sounds[CUE_COUNT];
};

// "step-left.wav", "bump.wav", ...
const char* CueFileName(Cue cue);
// Reads every cue's file from `folder` (a prefix ending in its separator);
// `refusals` tells for each why it stays silent (NONE when it was read).
// Stop the mixer's voices before reading into a set they play from.
void LoadSoundSet(SoundSet& set, const char* folder, SoundRefusal (&refusals)[CUE_COUNT]);
void FreeSoundSet(SoundSet& set);

void PlayCue(Mixer& mixer, const SoundSet& set, const CueSound& sound);
