#include "audio/mixer.h"

namespace {

// Frames mixed at a time: their sums fit on the stack.
const uint32_t BLOCK_FRAMES = 512;

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

// A balance rather than a constant-power pan: the centre plays both sides
// at full, as a sound on its own always sounded, and each side fades out
// towards the other only.
int32_t SideGain(uint32_t loudness, int32_t towardsOtherSide)
{
    const int32_t side = towardsOtherSide > 0 ? 100 - towardsOtherSide : 100;
    return int32_t(256 * int64_t(loudness) * side / 10000);
}

void AddVoice(Voice& voice, int32_t* sums, uint32_t frames)
{
    const uint32_t left = voice.sound->frameCount - voice.position;
    const uint32_t count = frames < left ? frames : left;
    const int16_t* in = voice.sound->frames + 2 * size_t(voice.position);
    for (uint32_t i = 0; i < count; ++i) {
        sums[2 * i] += in[2 * i] * voice.gainLeft;
        sums[2 * i + 1] += in[2 * i + 1] * voice.gainRight;
    }
    voice.position += count;
    if (voice.position >= voice.sound->frameCount) voice = Voice{};
}

// Eight voices at full gain sum to at most 2^26 in 1/256ths, and the
// player's volume scales that by at most 256 more: 64 bits for the product.
void StoreBlock(const int32_t* sums, int16_t* out, uint32_t samples, uint32_t volume)
{
    const int64_t master = int64_t(volume > MAX_VOLUME ? MAX_VOLUME : volume) * 256 / 100;
    for (uint32_t i = 0; i < samples; ++i)
        out[i] = int16_t(Clamp(int32_t((sums[i] * master) >> 16), -32768, 32767));
}

}  // namespace

void StartVoice(Mixer& mixer, const Sound& sound, uint32_t loudness, int32_t pan)
{
    if (!sound.frames || sound.frameCount == 0) return;
    if (loudness > MAX_VOLUME) loudness = MAX_VOLUME;
    pan = Clamp(pan, PAN_LEFT, PAN_RIGHT);
    Voice* chosen = &mixer.voices[0];
    for (Voice& voice : mixer.voices) {
        if (!voice.sound) {
            chosen = &voice;
            break;
        }
        if (voice.position > chosen->position) chosen = &voice;
    }
    *chosen = Voice{&sound, 0, SideGain(loudness, pan), SideGain(loudness, -pan)};
}

void MixFrames(Mixer& mixer, int16_t* out, uint32_t frames)
{
    int32_t sums[2 * BLOCK_FRAMES];
    for (uint32_t done = 0; done < frames;) {
        const uint32_t block = frames - done < BLOCK_FRAMES ? frames - done : BLOCK_FRAMES;
        for (uint32_t i = 0; i < 2 * block; ++i) sums[i] = 0;
        for (Voice& voice : mixer.voices)
            if (voice.sound) AddVoice(voice, sums, block);
        StoreBlock(sums, out + 2 * size_t(done), 2 * block, mixer.volume);
        done += block;
    }
}

void StopVoices(Mixer& mixer)
{
    for (Voice& voice : mixer.voices) voice = Voice{};
}
