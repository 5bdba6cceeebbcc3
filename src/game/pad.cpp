/*
 * Turns each frame's pad reading into the key state the keyboard fills, and into stick values for
 * the tick. FollowPad picks a scene. ReadPadFrame maps buttons and triggers to pad codes, adds the
 * keyboard keys they stand for in that scene, and merges edges into game.keys against the levels
 * kept from the last frame, repeating held arrows. The sticks past their scaled dead zones are
 * stored in push units, which AddPadToTick puts into a tick unless keys already drive that axis.
 */
#include "game/pad.h"

#include <cmath>

#include "game/game_state.h"
#include "game/watching.h"

namespace {

const unsigned PAD_CODES[PAD_BUTTONS] = {
    KEY_PAD_SOUTH,       KEY_PAD_EAST,        KEY_PAD_WEST, KEY_PAD_NORTH, KEY_PAD_LEFT_SHOULDER,
    KEY_PAD_RIGHT_SHOULDER, KEY_PAD_BACK,     KEY_PAD_START, KEY_PAD_LEFT_STICK, KEY_PAD_RIGHT_STICK,
    KEY_PAD_UP,          KEY_PAD_DOWN,        KEY_PAD_LEFT, KEY_PAD_RIGHT,
};

// The keyboard's key a button stands for wherever no binding takes it.
struct Meaning {
    unsigned padCode;
    unsigned key;
};
const Meaning MEANINGS[] = {
    {KEY_PAD_SOUTH, KEY_RETURN},          {KEY_PAD_EAST, KEY_ESCAPE},          {KEY_PAD_START, KEY_ESCAPE},
    {KEY_PAD_NORTH, KEY_WATCH},           {KEY_PAD_WEST, KEY_GHOST},           {KEY_PAD_LEFT_SHOULDER, KEY_PRIOR},
    {KEY_PAD_RIGHT_SHOULDER, KEY_NEXT},   {KEY_PAD_UP, KEY_UP},                {KEY_PAD_DOWN, KEY_DOWN},
    {KEY_PAD_LEFT, KEY_LEFT},             {KEY_PAD_RIGHT, KEY_RIGHT},
};
const unsigned DIRECTION_KEYS[PAD_DIRECTIONS] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT};

// This frame's keys as the pad gives them: the level each is at, and whether
// it went down and up again between two readings.
struct PadKeys {
    // tapped catches a press that went down and up between two readings, which the levels alone
    // would miss.
    bool held[KEY_CODES] = {};
    bool tapped[KEY_CODES] = {};
};

void GiveMeaning(PadKeys& keys, unsigned padCode, unsigned key)
{
    // Or'd in, so a key already set by another button or by the stick stays set; East and Start
    // both give Escape.
    keys.held[key] = keys.held[key] || keys.held[padCode];
    keys.tapped[key] = keys.tapped[key] || keys.tapped[padCode];
}

// The left stick leaning one way far enough steps a menu as an arrow key
// does; only its main direction counts, so a diagonal never steps twice.
void LeanIntoArrows(PadKeys& keys, const StickPush& push)
{
    // Positive y is up. With (0.6, -0.8) the vertical lean wins and, past STICK_STEPS_MENU, holds
    // Down; equal leans count as vertical. Only the level is set, and ReadPadFrame makes the press
    // from its rise.
    const bool across = std::fabs(push.x) > std::fabs(push.y);
    const double lean = across ? push.x : push.y;
    if (std::fabs(lean) < STICK_STEPS_MENU) return;
    const unsigned key = across ? (lean > 0 ? KEY_RIGHT : KEY_LEFT) : (lean > 0 ? KEY_UP : KEY_DOWN);
    keys.held[key] = true;
}

PadKeys KeysOfPad(const PadState& state, PadScene scene, const Options& options)
{
    PadKeys keys;
    for (unsigned b = 0; b < PAD_BUTTONS; ++b) {
        keys.held[PAD_CODES[b]] = (state.buttons >> b & 1u) != 0;
        keys.tapped[PAD_CODES[b]] = (state.tapped >> b & 1u) != 0;
    }
    keys.held[KEY_PAD_LEFT_TRIGGER] = TriggerPressed(state.leftTrigger);
    keys.held[KEY_PAD_RIGHT_TRIGGER] = TriggerPressed(state.rightTrigger);
    // While the key page waits, only East means Escape, to cancel. No other meaning or stick lean
    // is added, so the D-pad reaches the binding as itself instead of moving the cursor.
    if (scene == PAD_BINDING) {
        GiveMeaning(keys, KEY_PAD_EAST, KEY_ESCAPE);
        return keys;
    }
    for (const Meaning& meaning : MEANINGS) {
        // In play, a button bound to an action loses its menu meaning; binding West, for one,
        // takes the ghost's G from it.
        if (scene == PAD_IN_PLAY && IsBound(options.bindings, meaning.padCode)) continue;
        GiveMeaning(keys, meaning.padCode, meaning.key);
    }
    if (scene == PAD_IN_MENUS)
        LeanIntoArrows(keys, PastDeadZone(state.leftX, state.leftY,
                                          ScaledDeadZone(LEFT_STICK_DEAD_ZONE, options.padDeadZone)));
    return keys;
}

int16_t InPushUnits(double share)
{
    return int16_t(std::lround(share * FULL_PUSH));
}

int DirectionIndex(unsigned code)
{
    for (unsigned k = 0; k < PAD_DIRECTIONS; ++k)
        if (DIRECTION_KEYS[k] == code) return int(k);
    return -1;
}

}  // namespace

StickPush PastDeadZone(int32_t x, int32_t y, int32_t deadZone)
{
    const double magnitude = std::sqrt(double(x) * x + double(y) * y);
    // No travel is left past a zone of FULL_PUSH or more. Returning zero here also keeps a centred
    // stick from dividing by a zero magnitude.
    if (magnitude <= deadZone || deadZone >= FULL_PUSH) return StickPush{};
    // A corner of the square of travel reaches beyond a full push.
    const double past = (magnitude > FULL_PUSH ? FULL_PUSH : magnitude) - deadZone;
    // The share runs from 0 at the zone's edge to 1 at full push, along the stick's own direction,
    // so halfway between the two gives 0.5.
    const double share = past / double(FULL_PUSH - deadZone);
    return StickPush{x / magnitude * share, y / magnitude * share};
}

int32_t ScaledDeadZone(int32_t standard, uint32_t percent)
{
    // Rounded to nearest, so 1003 at 150% is (150450 + 50) / 100 = 1505. The cap below FULL_PUSH
    // leaves PastDeadZone travel to divide by.
    const int64_t zone = (int64_t(standard) * percent + 50) / 100;
    return zone < FULL_PUSH - 1 ? int32_t(zone) : FULL_PUSH - 1;
}

bool TriggerPressed(uint8_t value)
{
    return value > TRIGGER_DEAD_ZONE;
}

void ReadPadFrame(PadInput& pad, const PadState& state, uint32_t nowMs, PadScene scene, const Options& options,
                  KeyState& keys)
{
    const PadKeys now = KeysOfPad(state, scene, options);
    for (unsigned code = 0; code < KEY_CODES; ++code) {
        const bool before = pad.down[code];
        const bool level = now.held[code];
        const bool tapped = now.tapped[code];
        pad.down[code] = level;
        // A code that was up, stays up and was not tapped leaves the key state as the keyboard
        // made it.
        if (!before && !level && !tapped) continue;
        const bool pressed = tapped || (level && !before);
        bool repeated = false;
        const int direction = DirectionIndex(code);
        if (direction >= 0 && pressed) {
            // A fresh arrow press sets the first repeat after the delay; held past it, the arrow
            // repeats once each interval.
            pad.repeatAtMs[direction] = nowMs + PAD_REPEAT_DELAY_MS;
        } else if (direction >= 0 && level && int32_t(nowMs - pad.repeatAtMs[direction]) >= 0) {
            repeated = true;
            pad.repeatAtMs[direction] = nowMs + PAD_REPEAT_INTERVAL_MS;
        }
        keys.held[code] = keys.held[code] || level || tapped;   // a tap is held for the one frame that sees it
        keys.wentDown[code] = keys.wentDown[code] || pressed || repeated;
        // A tap both goes down and goes up in this one frame. Repeats count in wentDown but never
        // in pressedFromUp.
        keys.pressedFromUp[code] = keys.pressedFromUp[code] || pressed;
        keys.wentUp[code] = keys.wentUp[code] || (before && !level) || (tapped && !level);
    }
    const StickPush left = PastDeadZone(state.leftX, state.leftY, ScaledDeadZone(LEFT_STICK_DEAD_ZONE, options.padDeadZone));
    const StickPush right =
        PastDeadZone(state.rightX, state.rightY, ScaledDeadZone(RIGHT_STICK_DEAD_ZONE, options.padDeadZone));
    pad.walk = InPushUnits(left.y);
    pad.strafe = InPushUnits(left.x);
    pad.lookX = InPushUnits(right.x);
    pad.lookY = InPushUnits(right.y);
}

void AddPadToTick(TickInput& input, const PadInput& pad, const Options& options, uint32_t tickMs)
{
    const uint32_t actions = input.actions;
    // Keys win an axis: while Forward or Back is held, the keyboard's walk stays, and the stick
    // walks only when neither is.
    if (!HasAction(actions, ACTION_FORWARD) && !HasAction(actions, ACTION_BACK)) input.walk = pad.walk;
    if (!HasAction(actions, ACTION_STEP_LEFT) && !HasAction(actions, ACTION_STEP_RIGHT)) input.strafe = pad.strafe;
    if (pad.lookX == 0 && pad.lookY == 0) return;
    input.lookRight = pad.lookX;
    // Pushed up, the stick looks up: the pitch grows downwards.
    input.lookDown = int16_t(options.padInvertLook ? pad.lookY : -pad.lookY);
    // Degrees a tick at full push: 180 a second over 10 ms ticks is 1.8.
    input.lookDegreesPerTick = double(options.padLookSpeed) * tickMs / 1000.0;
}

void FollowPad(Game& game, const PadState& state, uint32_t nowMs)
{
    PadScene scene = IsPlaying(game) ? PAD_IN_PLAY : PAD_IN_MENUS;
    if (game.flow.screen == SCREEN_KEYS && game.flow.menu.awaitingKey) scene = PAD_BINDING;
    ReadPadFrame(game.pad, state, nowMs, scene, game.options, game.keys);
}
