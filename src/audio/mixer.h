// The game's one mixer: up to eight sounds at once, each at its own loudness
// and place between the speakers, under the player's volume, into 16-bit
// stereo at SOUND_RATE. Integer throughout, so a run mixes to the same bytes
// on every build.
#pragma once
#include <cstdint>

#include "audio/sound.h"

const unsigned MAX_VOICES = 8;
const uint32_t MAX_VOLUME = 100;   // the player's volume and a voice's loudness, 0 to 100
const int32_t PAN_LEFT = -100;     // only the left speaker
const int32_t PAN_RIGHT = 100;

struct Voice {
    const Sound* sound = nullptr;   // null while the voice is free
    uint32_t position = 0;          // the next frame it plays
    int32_t gainLeft = 0;           // 256 plays the sound as it is
    int32_t gainRight = 0;
};

// A voice points into its Sound: stop the voices before the sounds go.
struct Mixer {
    Voice voices[MAX_VOICES];
    uint32_t volume = 80;   // the player's, 0 to 100; 0 gives zeros
};

// Starts `sound` at `loudness` (0 to 100), panned from PAN_LEFT to PAN_RIGHT;
// a sound of no frames starts nothing. With every voice busy, the voice that
// has played longest gives way: a new cue matters more than an old tail.
void StartVoice(Mixer& mixer, const Sound& sound, uint32_t loudness, int32_t pan);
// The next `frames` frames, left then right sample, into `out`; every voice
// moves on by as much, and one that reaches its sound's end is freed.
void MixFrames(Mixer& mixer, int16_t* out, uint32_t frames);
void StopVoices(Mixer& mixer);
