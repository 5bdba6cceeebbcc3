// The mixer's row: a busy minute of play, all eight voices sounding the
// bundled cues the whole time, mixed a 10 ms frame at a time as the game
// mixes it, against the minute it lasts. The game's budget for it is 1 % of
// one core.
#include "bench_audio.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound_set.h"

namespace {

const uint32_t FRAME_FRAMES = SOUND_RATE / 100;

// Mixes `seconds` of sound, every voice that falls free taking the next cue at once.
double SecondsToMix(const SoundSet& set, uint32_t seconds)
{
    Mixer mixer;
    std::vector<int16_t> out(2 * FRAME_FRAMES);
    unsigned next = 0;
    volatile int16_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t frame = 0; frame < seconds * 100; ++frame) {
        for (const Voice& voice : mixer.voices) {
            if (voice.sound) continue;
            const CueSound cue = FlowCue(Cue(next++ % CUE_COUNT));
            PlayCue(mixer, set, CueSound{cue.cue, cue.loudness, int32_t(next % 201) - 100});
        }
        MixFrames(mixer, out.data(), FRAME_FRAMES);
        sink = sink + out[next % out.size()];
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void BenchMixer(bool quick, int rounds, const std::string& dataDir)
{
    SoundSet set;
    SoundRefusal refusals[CUE_COUNT];
    LoadSoundSet(set, (dataDir + "/Sounds/").c_str(), refusals);
    for (unsigned cue = 0; cue < CUE_COUNT; ++cue)
        if (refusals[cue] != SoundRefusal::NONE)
            std::printf("mixer: %s not read (%s)\n", CueFileName(Cue(cue)), SoundRefusalText(refusals[cue]));
    const uint32_t seconds = quick ? 1 : 60;
    std::vector<double> shares;
    for (int round = 0; round < rounds; ++round) shares.push_back(SecondsToMix(set, seconds) / seconds);
    std::sort(shares.begin(), shares.end());
    const double median = shares[shares.size() / 2];
    const double spread = shares[shares.size() * 3 / 4] - shares[shares.size() / 4];
    std::printf("\n### Mixer: eight voices busy, mixed 10 ms at a time (lower is better)\n\n");
    std::printf("| sound | mixing time / real time | iqr | target |\n|---|---:|---:|---:|\n");
    std::printf("| mixer / real time, %u s, 8 voices | %.4f %% | %.4f %% | at most 1 %% |\n", seconds, median * 100,
                spread * 100);
    FreeSoundSet(set);
}
