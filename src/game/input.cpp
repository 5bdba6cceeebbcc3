/*
 * Turns raw key, click and wheel events into one snapshot per frame: the Note functions gather
 * them into the "seen" fields as they arrive, and StartKeyFrame copies those into the frame's view
 * and clears them. Queries check the code's range, and TakePress uses a press up so later handlers
 * that frame miss it.
 */
#include "game/input.h"

#include <cstring>

void NoteKeyEvent(KeyState& keys, unsigned code, bool down)
{
    if (code >= KEY_CODES) return;
    if (down) {
        // A key-down while already down is auto-repeat, so only one coming from up counts as a
        // press.
        if (!keys.down[code]) keys.pressSeen[code] = true;
        keys.downSeen[code] = true;
    } else {
        keys.upSeen[code] = true;
    }
    keys.down[code] = down;
}

void NoteClickEvent(KeyState& keys, int32_t x, int32_t y)
{
    keys.pointerSeen.clicked = true;
    keys.pointerSeen.x = x;
    keys.pointerSeen.y = y;
}

void NoteWheelEvent(KeyState& keys, int32_t notches)
{
    keys.pointerSeen.wheel += notches;
}

void StartKeyFrame(KeyState& keys)
{
    keys.pointer = keys.pointerSeen;
    // Wheel notches add up across events, so each frame's count starts again from zero.
    keys.pointerSeen = PointerEvents{};
    for (unsigned code = 0; code < KEY_CODES; ++code) {
        // A tap pressed and released between frames leaves down false but pressSeen true, so it is
        // held for exactly this frame.
        keys.held[code] = keys.down[code] || keys.pressSeen[code];
        keys.wentDown[code] = keys.downSeen[code];
        keys.wentUp[code] = keys.upSeen[code];
        keys.pressedFromUp[code] = keys.pressSeen[code];
    }
    std::memset(keys.downSeen, 0, sizeof keys.downSeen);
    std::memset(keys.pressSeen, 0, sizeof keys.pressSeen);
    std::memset(keys.upSeen, 0, sizeof keys.upSeen);
}

void ForgetKeys(KeyState& keys)
{
    keys = KeyState{};
}

bool IsHeld(const KeyState& keys, unsigned code)
{
    return code < KEY_CODES && keys.held[code];
}

bool WentDown(const KeyState& keys, unsigned code)
{
    return code < KEY_CODES && keys.wentDown[code];
}

bool WentUp(const KeyState& keys, unsigned code)
{
    return code < KEY_CODES && keys.wentUp[code];
}

bool PressedFromUp(const KeyState& keys, unsigned code)
{
    return code < KEY_CODES && keys.pressedFromUp[code];
}

bool TakePress(KeyState& keys, unsigned code)
{
    if (!WentDown(keys, code)) return false;
    keys.wentDown[code] = false;
    return true;
}

void PressThisFrame(KeyState& keys, unsigned code)
{
    if (code >= KEY_CODES) return;
    keys.wentDown[code] = true;
    keys.pressedFromUp[code] = true;
}
