// The options page and its key page, reached from the main menu: what each
// row says and what the keys do there. Values change in the game's Options
// at once; the app fits the picture to them and writes the file once the
// pages are left.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/game_state.h"

enum OptionRow {
    OPTION_MOUSE_SENSITIVITY,
    OPTION_INVERT_MOUSE,
    OPTION_FIELD_OF_VIEW,
    OPTION_PICTURE_SHAPE,
    OPTION_VERTICAL_SYNC,
    OPTION_FRAME_LIMIT,
    OPTION_TEXT_SIZE,
    OPTION_SHOW_TIMER,
    OPTION_VOLUME,
    OPTION_GOAL_BEACON,
    OPTION_SOUND_IN_BACKGROUND,
    OPTION_KEYS,
    // The pad's, below the way to the keys and the pad's buttons.
    OPTION_LOOK_SPEED,
    OPTION_INVERT_LOOK,
    OPTION_DEAD_ZONE,
    OPTION_ROWS,
};

// The key page: a row for each action, then one that gives every action its
// keys as they were at first. Each row has the action's two keys and then
// its pad button.
const uint32_t KEY_PAGE_DEFAULTS = ACTION_COUNT;
const uint32_t KEY_PAGE_ROWS = ACTION_COUNT + 1;
const uint32_t PAD_BUTTON_SLOT = KEYS_PER_ACTION;

const char* OptionRowName(uint32_t row);
// The row's value as shown beside its name ("0.15", "On", "Window's shape", "100%"); "" for "Keys".
void OptionRowValue(const Options& options, uint32_t row, char* text, size_t size);
const char* ActionName(uint32_t action);   // "Forward", "Turn left", ...
// "Step left has no key" when binding its key elsewhere took an action's
// last one ("Step left and 2 more have no key" for several); "" when none has.
void KeylessActionWarning(const KeyBindings& bindings, char* text, size_t size);

// F1's key card, a page of its own over the menus or play: each action with
// the keys bound to it now ("Up, W"; "-" for none), then what the game's own
// keys do.
const uint32_t KEY_CARD_ROWS = ACTION_COUNT + 4;
struct KeyCardRow {
    const char* what;
    char keys[32];
};
void KeyCardRows(const KeyBindings& bindings, KeyCardRow (&rows)[KEY_CARD_ROWS]);

void HandleOptionsKeys(Game& game);
void HandleKeyPageKeys(Game& game);
