// The game's sound, from start-up to shutdown: the sound files, the device
// (or --audio-out's file), the cues of each tick and of the menus, and the
// mix of each frame. The frame calls it at a few places; the pump calls it
// while the window is in the background.
#pragma once

#include "game/game_state.h"

// Once the first picture is up: the sounds and the device, or the file at
// `audioOutPath` (absolute) instead, read and opened on a thread of their
// own and heard from the frame that finds them ready. At Volume = 0 neither
// happens until the volume is raised; before this call, not even then.
void StartSound(const Options& options, const char* audioOutPath);
// Releases the device, completes the file and lets the sounds go.
void StopSound();

// A tick of play has just run, taking the player from `before`.
void HearTick(const Game& game, const Player& before);
// The frame's flow keys (HandleFlowKeys), and the clicks of what they did
// on the menu pages: a pointer moved, a row chosen, a value changed.
void HandleFlowKeysAloud(Game& game);
// Once a frame: the volume followed, the chime as the solved screen comes
// up, and the sound due mixed and handed on.
void PlaySoundFrame(const Game& game);
// The sound due mixed and handed on, between the frame's sleeps: sleeps no
// longer than SOUND_TOP_UP_MS leave the device three quarters of the 40 ms
// it holds, whatever the frame limit.
const unsigned SOUND_TOP_UP_MS = 10;
void TopUpSound();
// The window gained or lost the focus. Without sound in the background the
// device falls silent at once, and starts empty on return.
void NoteSoundActive(bool active, bool inBackground);
// For the pump while the window is inactive: with sound in the background,
// what still sounds plays on, and the pump calls again after the few
// milliseconds this sleeps. False once nothing sounds: the pump may wait.
bool PlayBackgroundSound();

// --replay REPLAY --verify --audio-out SOUND: the run's sound into the file,
// tick after tick without the clock. False when the file cannot be made.
bool StartReplaySound(const Options& options, const char* path);
// RunReplay's listener: the tick's cues and the tick's length of sound.
void HearReplayTick(const Game& game, const Player& before, const TickInput& input, void* context);
// The chime when the run reached its goal, the sounds let ring out, and the
// file completed; false when it could not be written whole.
bool FinishReplaySound(bool reachedGoal);
