#include "app/sound_spine.h"

#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>

#include "app/frame.h"
#include "app/trace.h"
#include "audio/cues.h"
#include "audio/mixer.h"
#include "audio/sound_clock.h"
#include "audio/sound_file.h"
#include "audio/sound_set.h"
#include "game/game_flow.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace {

// Mixed at a time: as much as a device ever holds.
const uint32_t MIX_FRAMES = SOUND_RATE / 1000 * SOUND_DEVICE_MAX_MS;
// A replay's sounds ring out after its last tick for at most as long as a
// sound may last.
const uint32_t RING_OUT_FRAMES = SOUND_RATE * MAX_SOUND_SECONDS;
const unsigned SOUND_PATH_SIZE = 1024;

enum class Output { NONE, DEVICE, FILE };

struct Spine {
    bool asked = false;                   // by StartSound: a volume raised may open the device
    bool started = false;                 // the sounds and an output sought
    bool opening = false;                 // and not yet adopted
    Output output = Output::NONE;
    char filePath[SOUND_PATH_SIZE] = "";  // --audio-out's, in place of the device
    SoundSet set;
    Mixer mixer;
    SoundClock clock;
    SoundFile file;
    bool paused = false;                  // in the background, without sound there
    // The cues start afresh with each start, reload, and watching begun or ended.
    CueState cues;
    uint32_t starts = 0;
    uint32_t reloads = 0;
    bool watching = false;
    // The flow as the last frame left it, for the chime as the solved screen comes up.
    GameScreen screen = SCREEN_MAIN_MENU;
    bool watchedBefore = false;
};

Spine spine;
int16_t mixed[2 * MIX_FRAMES];

// A start's slow part: the files read and the device opened, which under
// Wine takes a good part of a second (ten the first time in a new prefix),
// on a thread of its own so the game's first frames do not wait for it.
// It tells nothing: the trace is the main thread's, once it adopts them.
struct Opening {
    SoundSet set;
    SoundRefusal refusals[CUE_COUNT] = {};
    bool device = false;        // asked for: no file in its place
    bool deviceOpen = false;
    char reason[160] = "";
};

Opening opening;
std::thread opener;
std::atomic<bool> opened{false};

void Open()
{
    LoadSoundSet(opening.set, SOUNDS_FOLDER, opening.refusals);
    if (opening.device) opening.deviceOpen = OpenSoundDevice(opening.reason, sizeof opening.reason);
    opened.store(true, std::memory_order_release);
}

// The sounds and the output of a start once they are there.
void Adopt()
{
    if (!spine.opening || !opened.load(std::memory_order_acquire)) return;
    if (opener.joinable()) opener.join();
    spine.opening = false;
    for (unsigned cue = 0; cue < CUE_COUNT; ++cue)
        if (opening.refusals[cue] != SoundRefusal::NONE)
            Trace("sound file=%s reason=%s", CueFileName(Cue(cue)), SoundRefusalText(opening.refusals[cue]));
    spine.set = opening.set;   // the sounds are the spine's from here on
    if (!opening.device) {
        spine.output = spine.file.file ? Output::FILE : Output::NONE;
    } else if (opening.deviceOpen) {
        spine.output = Output::DEVICE;
        Trace("audio device=open");
        if (spine.paused) PauseSoundDevice(true);
    } else {
        Trace("audio device=none reason=%s", opening.reason);
    }
    opening = Opening{};
}

// The sounds read and the output opened, once: at once for a file, else as
// soon as there is a volume to hear them at. `wait`: here and now.
void Begin(const Options& options, bool wait)
{
    if (spine.started || (spine.filePath[0] == '\0' && options.volume == 0)) return;
    spine.started = true;
    spine.opening = true;
    opening.device = spine.filePath[0] == '\0';
    if (!opening.device) {
        if (OpenSoundFile(spine.file, spine.filePath))
            Trace("audio device=file");
        else
            Trace("audio device=none reason=cannot write %s", spine.filePath);
    }
    opened.store(false);
    if (!wait) {
        try {
            opener = std::thread(Open);
            return;
        } catch (const std::system_error&) {
            // No thread to be had: it is done here and now.
        }
    }
    Open();
    Adopt();
}

void Play(Cue cue)
{
    if (spine.output != Output::NONE) PlayCue(spine.mixer, spine.set, FlowCue(cue));
}

bool VoicesBusy()
{
    for (const Voice& voice : spine.mixer.voices)
        if (voice.sound) return true;
    return false;
}

void HearCues(const Game& game, const Player& before, const TickInput& input)
{
    const TickCues cues = CuesOfTick(spine.cues, game.labyrinth, before, game.player, input, TickLengthMs(game),
                                     game.options.goalBeacon);
    for (unsigned k = 0; k < cues.count; ++k) PlayCue(spine.mixer, spine.set, cues.sounds[k]);
}

void MixToFile(uint32_t frames)
{
    while (frames > 0) {
        const uint32_t count = frames < MIX_FRAMES ? frames : MIX_FRAMES;
        MixFrames(spine.mixer, mixed, count);
        WriteSoundFile(spine.file, mixed, count);
        frames -= count;
    }
}

bool OnMenuPage(const Game& game)
{
    const GameScreen screen = game.flow.screen;
    return !game.flow.watching.active && (screen == SCREEN_MAIN_MENU || screen == SCREEN_LIST ||
                                          screen == SCREEN_OPTIONS || screen == SCREEN_KEYS);
}

}  // namespace

void StartSound(const Options& options, const char* audioOutPath)
{
    if (audioOutPath) std::snprintf(spine.filePath, sizeof spine.filePath, "%s", audioOutPath);
    spine.asked = true;
    spine.mixer.volume = options.volume;
    Begin(options, false);
    if (!spine.started) Trace("audio device=none reason=the volume is 0");
}

void StopSound()
{
    if (opener.joinable()) opener.join();
    Adopt();
    StopVoices(spine.mixer);
    if (spine.output == Output::DEVICE) CloseSoundDevice();
    if (spine.file.file && !CloseSoundFile(spine.file))
        Trace("audio device=none reason=%s was not written whole", spine.filePath);
    FreeSoundSet(spine.set);
    spine = Spine{};
}

void HearTick(const Game& game, const Player& before)
{
    if (spine.output == Output::NONE) return;
    const FlowState& flow = game.flow;
    if (flow.labyrinthStarts != spine.starts || flow.labyrinthReloads != spine.reloads ||
        flow.watching.active != spine.watching) {
        spine.starts = flow.labyrinthStarts;
        spine.reloads = flow.labyrinthReloads;
        spine.watching = flow.watching.active;
        spine.cues = CueState{};
    }
    HearCues(game, before, flow.run.lastInput);
}

void HandleFlowKeysAloud(Game& game)
{
    const FlowState& flow = game.flow;
    const bool onPage = OnMenuPage(game);
    const GameScreen screen = flow.screen;
    const MenuState menu = flow.menu;
    const Options options = game.options;
    const bool enterDown = WentDown(game.keys, KEY_RETURN);
    const bool quitting = flow.quitRequested;
    HandleFlowKeys(game);
    // A volume raised from 0 opens the device, once the game has asked for sound at all.
    if (spine.asked) Begin(game.options, false);
    if (!onPage) return;
    // Enter taken by the page, a value or a key changed, or "Exit Game".
    const bool chosen = (enterDown && !WentDown(game.keys, KEY_RETURN)) || !SameOptions(options, game.options) ||
                        (flow.quitRequested && !quitting);
    const bool moved = flow.screen == screen && (flow.menu.cursor != menu.cursor ||
                                                 flow.menu.listScroll != menu.listScroll ||
                                                 flow.menu.keySlot != menu.keySlot);
    if (chosen)
        Play(CUE_MENU_CHOOSE);
    else if (moved)
        Play(CUE_MENU_MOVE);
}

void PlaySoundFrame(const Game& game)
{
    const FlowState& flow = game.flow;
    // A watched run that ends brings the solved screen back, with no solve of its own.
    if (flow.screen == SCREEN_SOLVED && spine.screen != SCREEN_SOLVED && !spine.watchedBefore)
        Play(flow.run.newBest ? CUE_BEST : CUE_SOLVED);
    spine.screen = flow.screen;
    spine.watchedBefore = flow.watching.active;
    spine.mixer.volume = game.options.volume;
    TopUpSound();
}

void TopUpSound()
{
    Adopt();
    if (spine.output == Output::NONE || spine.paused) return;
    const bool toFile = spine.output == Output::FILE;
    uint32_t due = FramesDue(spine.clock, PlatformCounter(), PlatformCounterFrequency(),
                             toFile ? UINT32_MAX : SoundDeviceRoom());
    while (due > 0) {
        const uint32_t count = due < MIX_FRAMES ? due : MIX_FRAMES;
        MixFrames(spine.mixer, mixed, count);
        if (toFile)
            WriteSoundFile(spine.file, mixed, count);
        else
            QueueSoundFrames(mixed, count);
        due -= count;
    }
    // A device that failed takes nothing more: the game plays on silently.
    if (!toFile && SoundDeviceFailure()[0] != '\0') {
        Trace("audio device=none reason=%s", SoundDeviceFailure());
        StopVoices(spine.mixer);
        spine.output = Output::NONE;
    }
}

void NoteSoundActive(bool active, bool inBackground)
{
    const bool pause = !active && !inBackground;
    if (pause == spine.paused) return;
    spine.paused = pause;
    if (pause) StopVoices(spine.mixer);
    // Paused or resumed, the device starts empty, and the clock with it.
    spine.clock.running = false;
    if (spine.output == Output::DEVICE) PauseSoundDevice(pause);
}

bool PlayBackgroundSound()
{
    if (IsWindowActive() || spine.paused || spine.output == Output::NONE || !VoicesBusy()) return false;
    TopUpSound();
    PlatformSleepMs(SOUND_TOP_UP_MS);
    return true;
}

bool StartReplaySound(const Options& options, const char* path)
{
    std::snprintf(spine.filePath, sizeof spine.filePath, "%s", path);
    spine.mixer.volume = options.volume;
    Begin(options, true);
    return spine.output == Output::FILE;
}

void HearReplayTick(const Game& game, const Player& before, const TickInput& input, void*)
{
    if (spine.output != Output::FILE) return;
    HearCues(game, before, input);
    MixToFile(SOUND_RATE / 1000 * TickLengthMs(game));
}

bool FinishReplaySound(bool reachedGoal)
{
    if (reachedGoal) Play(CUE_SOLVED);
    for (uint32_t rung = 0; VoicesBusy() && rung < RING_OUT_FRAMES; rung += MIX_FRAMES) MixToFile(MIX_FRAMES);
    const bool whole = spine.output == Output::FILE && CloseSoundFile(spine.file);
    StopVoices(spine.mixer);
    FreeSoundSet(spine.set);
    spine = Spine{};
    return whole;
}
