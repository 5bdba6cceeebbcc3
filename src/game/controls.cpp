/*
 * Answers questions about actions through the bindings. Each action's two key places and one pad
 * button are checked against the KeyState, and NO_KEY places are skipped.
 */
#include "game/controls.h"

bool IsActionHeld(const KeyState& keys, const KeyBindings& bindings, Action action)
{
    for (unsigned code : bindings.keys[action]) {
        if (code != NO_KEY && IsHeld(keys, code)) return true;
    }
    return bindings.padButtons[action] != NO_KEY && IsHeld(keys, bindings.padButtons[action]);
}

bool TakeAction(KeyState& keys, const KeyBindings& bindings, Action action)
{
    bool taken = false;
    // The loop does not stop at the first press, so every bound key's press is taken in this one
    // call and the action is reported once.
    for (unsigned code : bindings.keys[action]) {
        if (code != NO_KEY && TakePress(keys, code)) taken = true;
    }
    if (bindings.padButtons[action] != NO_KEY && TakePress(keys, bindings.padButtons[action])) taken = true;
    return taken;
}

bool IsBound(const KeyBindings& bindings, unsigned code)
{
    if (code == NO_KEY) return false;
    for (const auto& keys : bindings.keys)
        for (unsigned bound : keys)
            if (bound == code) return true;
    // No NO_KEY check is needed here, since that code was already refused above.
    for (unsigned button : bindings.padButtons)
        if (button == code) return true;
    return false;
}

uint32_t HeldMovement(const KeyState& keys, const KeyBindings& bindings)
{
    static const Action MOVES[] = {ACTION_FORWARD,    ACTION_BACK,      ACTION_TURN_LEFT,
                                   ACTION_TURN_RIGHT, ACTION_STEP_LEFT, ACTION_STEP_RIGHT};
    uint32_t actions = 0;
    for (Action action : MOVES) {
        // Bit n is action n, as HasAction reads it: forward and turn-left held give 1 | 4 = 5.
        if (IsActionHeld(keys, bindings, action)) actions |= 1u << action;
    }
    return actions;
}
