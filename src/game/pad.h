// A game pad as the game plays it. The platform reads the pad (PollPad in
// platform.h); this turns one frame's reading into what the keyboard would
// have done: presses of the keys the menus know (South is Enter, East and
// Start are Escape, North is R, West is G, the shoulders Page Up and Down,
// the D-pad and, outside play, the left stick the arrow keys, stepping again
// while held as a key's auto-repeat does), the pad's own button codes for
// the actions bound to them, and the sticks' push for the ticks of play.
#pragma once
#include <cstdint>

#include "game/controls.h"
#include "game/movement.h"
#include "game/options.h"
#include "platform/keys.h"
#include "platform/platform.h"

// The dead zones XInput documents: a stick inside them, or a trigger at or
// below its own, is at rest.
const int32_t LEFT_STICK_DEAD_ZONE = 7849;
const int32_t RIGHT_STICK_DEAD_ZONE = 8689;
const uint32_t TRIGGER_DEAD_ZONE = 30;
// A direction held in a menu steps again after the first delay, then at the
// second: a list crossed in seconds, a pointer that stops where it is let go.
const uint32_t PAD_REPEAT_DELAY_MS = 500;
const uint32_t PAD_REPEAT_INTERVAL_MS = 100;
// How far a stick must lean, as a share of its push, to step a menu.
const double STICK_STEPS_MENU = 0.5;

// A stick's push past its dead zone, each axis -1 to 1, right and up
// positive: the zone is round, as XInput's own sample takes it off, and what
// lies beyond it is stretched over the whole range, so just past the zone is
// just above 0 and a full push is 1.
struct StickPush {
    double x = 0.0;
    double y = 0.0;
};
StickPush PastDeadZone(int32_t x, int32_t y, int32_t deadZone);
// The standard zone at the player's percentage of it.
int32_t ScaledDeadZone(int32_t standard, uint32_t percent);
bool TriggerPressed(uint8_t value);

// Where the pad's buttons act this frame: in play a button bound to an
// action is only that action; while the key page waits for a key or button
// only the pad's own codes come, and East to cancel.
enum PadScene { PAD_IN_MENUS, PAD_IN_PLAY, PAD_BINDING };

const unsigned PAD_DIRECTIONS = 4;   // Up, Down, Left, Right in the menus

// What the pad did, kept from frame to frame.
struct PadInput {
    bool down[KEY_CODES] = {};                     // the keys the pad held last frame
    uint32_t repeatAtMs[PAD_DIRECTIONS] = {};      // when a held direction steps again
    // The sticks this frame, past their dead zones, in FULL_PUSH units:
    // up and right positive.
    int16_t walk = 0;
    int16_t strafe = 0;
    int16_t lookX = 0;
    int16_t lookY = 0;
};

// One frame's reading into this frame's keys, after StartKeyFrame: the keys
// the pad holds are held, its presses went down (and up again when let go),
// a held direction goes down again at the repeat's pace. A pad that is gone
// holds nothing: whatever it held goes up.
void ReadPadFrame(PadInput& pad, const PadState& state, uint32_t nowMs, PadScene scene, const Options& options,
                  KeyState& keys);

// The sticks into a tick of play: the left walks and steps aside as far as
// it is pushed (an axis a key already moves on is the key's), the right
// looks at the player's speed over the tick's length.
void AddPadToTick(TickInput& input, const PadInput& pad, const Options& options, uint32_t tickMs);

struct Game;
// ReadPadFrame for the screen the game shows.
void FollowPad(Game& game, const PadState& state, uint32_t nowMs);
