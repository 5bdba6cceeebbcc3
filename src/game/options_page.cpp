/*
 * Turns presses on the options page and its key page into changes to the game's Options, and words
 * the rows, the keyless warning and F1's key card from those options. HandleOptionsKeys moves
 * flow.menu.cursor over the rows and steps or flips the row under it through ChangeRow.
 * HandleKeyPageKeys moves the cursor over actions and keySlot over the two key places and the pad
 * place; once awaitingKey is set, it hands the next fitting press to BindPressed. Both pages share
 * flow.menu, so each switch between them sets the cursor afresh.
 */
#include "game/options_page.h"

#include <cmath>
#include <cstdio>

#include "game/watching.h"
#include "platform/keys.h"

namespace {

// Indexed by OptionRow, so the order must follow the enum; a row added there without a name here
// would be left a null pointer by the array's zero fill.
const char* const ROW_NAMES[OPTION_ROWS] = {"Mouse sensitivity", "Invert mouse", "Field of view",
                                            "Picture shape",     "Vertical sync", "Frame limit",
                                            "Text size",         "Show timer",    "Volume",
                                            "Goal beacon",       "Sound in background", "Keys",
                                            "Look speed",        "Invert look",   "Dead zone"};
// Indexed by Action: the key page, the warning and the key card all name actions from here.
const char* const ACTION_NAMES[ACTION_COUNT] = {"Forward",   "Back",       "Turn left", "Turn right",
                                                "Step left", "Step right", "Map",       "Reload",
                                                "Marker",    "Compass"};
// The choices the page steps through, 0 being Off. StepFrameLimit needs them ascending, taking the
// first one above or the last one below the value.
const uint32_t FRAME_LIMITS[] = {0, 30, 60, 120, 144};
const unsigned FRAME_LIMIT_COUNT = sizeof FRAME_LIMITS / sizeof FRAME_LIMITS[0];
const double SENSITIVITY_STEP = 0.05;
const uint32_t FIELD_OF_VIEW_STEP = 5;
const uint32_t VOLUME_STEP = 10;
const uint32_t LOOK_SPEED_STEP = 30;
const uint32_t DEAD_ZONE_STEP = 10;

// A hand-edited value between two steps moves to the next step its way.
double StepSensitivity(double value, int direction)
{
    const double steps = value / SENSITIVITY_STEP;
    // The 1e-9 keeps a value already on a step from counting as just below it. 0.15 / 0.05 comes
    // out a hair under 3, so floor alone would give 2 + 1 = 3 and the step up would stay at 0.15;
    // with it the result is 4, or 0.20. Down, ceil gives 3 - 1 = 2, or 0.10. A hand-edited 0.17
    // (3.4) goes to 0.20 up and 0.15 down.
    double next = direction > 0 ? std::floor(steps + 1e-9) + 1.0 : std::ceil(steps - 1e-9) - 1.0;
    next *= SENSITIVITY_STEP;
    if (next < MIN_MOUSE_SENSITIVITY) next = MIN_MOUSE_SENSITIVITY;
    if (next > MAX_MOUSE_SENSITIVITY) next = MAX_MOUSE_SENSITIVITY;
    // Printed and read back as the file has it: 0.30000000000000004 would not be.
    return std::round(next * 100.0) / 100.0;
}

// To the next multiple of `step` the way of `direction`, within low..high.
uint32_t StepWhole(uint32_t value, int direction, uint32_t step, uint32_t low, uint32_t high)
{
    const int64_t v = value, s = step;   // signed: a step down from 0 goes below it, to be clamped
    // Up is the next multiple above and down the next below, so 47 by 5 goes to 50 or 45, and 45
    // to 50 or 40. Down from 0 by 10 gives (9 / 10 - 1) * 10 = -10, which is clamped to 0.
    int64_t next = direction > 0 ? (v / s + 1) * s : ((v + s - 1) / s - 1) * s;
    if (next < int64_t(low)) next = low;
    if (next > int64_t(high)) next = high;
    return uint32_t(next);
}

// The choices in turn; a hand-edited limit between two of them steps to the next.
uint32_t StepFrameLimit(uint32_t value, int direction)
{
    // Up from 75 gives 120 and down gives 60. A limit above the last choice finds none larger and
    // goes to 144 either way; down from 0 stays at 0.
    if (direction > 0) {
        for (uint32_t limit : FRAME_LIMITS)
            if (limit > value) return limit;
        return FRAME_LIMITS[FRAME_LIMIT_COUNT - 1];
    }
    for (unsigned k = FRAME_LIMIT_COUNT; k-- > 0;)
        if (FRAME_LIMITS[k] < value) return FRAME_LIMITS[k];
    return 0;
}

// Left is -1 and Right +1. On/off rows flip whichever way, and Keys, which has no value, falls to
// the default and does nothing.
void ChangeRow(Options& options, uint32_t row, int direction)
{
    switch (row) {
    case OPTION_MOUSE_SENSITIVITY: options.mouseSensitivity = StepSensitivity(options.mouseSensitivity, direction); break;
    case OPTION_INVERT_MOUSE: options.invertMouse = !options.invertMouse; break;
    case OPTION_FIELD_OF_VIEW:
        options.fieldOfView =
            StepWhole(options.fieldOfView, direction, FIELD_OF_VIEW_STEP, MIN_FIELD_OF_VIEW, MAX_FIELD_OF_VIEW);
        break;
    case OPTION_PICTURE_SHAPE: options.keepAspect = !options.keepAspect; break;
    case OPTION_VERTICAL_SYNC: options.vsync = !options.vsync; break;
    case OPTION_FRAME_LIMIT: options.frameLimit = StepFrameLimit(options.frameLimit, direction); break;
    // Adding 2 modulo 3 is a step back, so Normal goes left to Follow window and right to Large.
    // This holds only while TextSize has its three values in this order.
    case OPTION_TEXT_SIZE: options.textSize = TextSize((int(options.textSize) + (direction > 0 ? 1 : 2)) % 3); break;
    case OPTION_SHOW_TIMER: options.showTimer = !options.showTimer; break;
    case OPTION_VOLUME: options.volume = StepWhole(options.volume, direction, VOLUME_STEP, 0, MAX_SOUND_VOLUME); break;
    case OPTION_GOAL_BEACON: options.goalBeacon = !options.goalBeacon; break;
    case OPTION_SOUND_IN_BACKGROUND: options.soundInBackground = !options.soundInBackground; break;
    case OPTION_LOOK_SPEED:
        options.padLookSpeed =
            StepWhole(options.padLookSpeed, direction, LOOK_SPEED_STEP, MIN_PAD_LOOK_SPEED, MAX_PAD_LOOK_SPEED);
        break;
    case OPTION_INVERT_LOOK: options.padInvertLook = !options.padInvertLook; break;
    case OPTION_DEAD_ZONE:
        options.padDeadZone = StepWhole(options.padDeadZone, direction, DEAD_ZONE_STEP, MIN_PAD_DEAD_ZONE, MAX_PAD_DEAD_ZONE);
        break;
    default: break;
    }
}

// The rows that Enter changes as well as Left and Right; on a stepped row Enter does nothing.
bool IsToggle(uint32_t row)
{
    return row == OPTION_INVERT_MOUSE || row == OPTION_PICTURE_SHAPE || row == OPTION_VERTICAL_SYNC ||
           row == OPTION_SHOW_TIMER || row == OPTION_GOAL_BEACON || row == OPTION_SOUND_IN_BACKGROUND ||
           row == OPTION_INVERT_LOOK;
}

void StepCursor(Game& game, uint32_t rows)
{
    FlowState& flow = game.flow;
    if (TakePress(game.keys, KEY_UP) && flow.menu.cursor > 0) flow.menu.cursor -= 1;
    if (TakePress(game.keys, KEY_DOWN) && flow.menu.cursor + 1 < rows) flow.menu.cursor += 1;
}

}  // namespace

const char* OptionRowName(uint32_t row)
{
    return row < OPTION_ROWS ? ROW_NAMES[row] : "";
}

const char* ActionName(uint32_t action)
{
    return action < ACTION_COUNT ? ACTION_NAMES[action] : "";
}

void KeylessActionWarning(const KeyBindings& bindings, char* text, size_t size)
{
    // first starts past the actions and takes the first keyless one found, so the warning names
    // the lowest-numbered. Only keyboard keys count: an action with just a pad button is keyless.
    // Step left, Map and Compass keyless give "Step left and 2 more have no key".
    uint32_t first = ACTION_COUNT;
    unsigned keyless = 0;
    for (uint32_t action = 0; action < ACTION_COUNT; ++action) {
        bool bound = false;
        for (unsigned code : bindings.keys[action]) bound = bound || code != NO_KEY;
        if (bound) continue;
        if (keyless++ == 0) first = action;
    }
    if (keyless == 0)
        std::snprintf(text, size, "%s", "");
    else if (keyless == 1)
        std::snprintf(text, size, "%s has no key", ActionName(first));
    else
        std::snprintf(text, size, "%s and %u more have no key", ActionName(first), keyless - 1);
}

void KeyCardRows(const KeyBindings& bindings, KeyCardRow (&rows)[KEY_CARD_ROWS])
{
    for (uint32_t action = 0; action < ACTION_COUNT; ++action) {
        KeyCardRow& row = rows[action];
        row.what = ActionName(action);
        // KeyName gives null for a code with no name, so a row reads "Up, W", just the one name,
        // or "-" when neither place has one.
        const char* first = KeyName(bindings.keys[action][0]);
        const char* second = KeyName(bindings.keys[action][1]);
        if (first && second)
            std::snprintf(row.keys, sizeof row.keys, "%s, %s", first, second);
        else
            std::snprintf(row.keys, sizeof row.keys, "%s", first ? first : second ? second : "-");
    }
    // G and H give way to an action bound to them; R and the rest never do.
    const KeyCardRow own[KEY_CARD_ROWS - ACTION_COUNT] = {
        {"Ghost", {}}, {"Hint", {}}, {"Best run", "R"}, {"Menu, full screen, quit", "Esc, F11, F12"}};
    // The fixed rows are copied whole; the Ghost and Hint keys left empty there are then filled
    // with G or H, or "-" when an action is bound to that key.
    for (uint32_t k = 0; k < KEY_CARD_ROWS - ACTION_COUNT; ++k) rows[ACTION_COUNT + k] = own[k];
    std::snprintf(rows[ACTION_COUNT].keys, sizeof rows[0].keys, "%s", IsBound(bindings, KEY_GHOST) ? "-" : "G");
    std::snprintf(rows[ACTION_COUNT + 1].keys, sizeof rows[0].keys, "%s", IsBound(bindings, KEY_HINT) ? "-" : "H");
}

void OptionRowValue(const Options& o, uint32_t row, char* text, size_t size)
{
    static const char* const TEXT_SIZES[] = {"Normal", "Large", "Follow window"};
    switch (row) {
    case OPTION_MOUSE_SENSITIVITY: std::snprintf(text, size, "%.2f", o.mouseSensitivity); break;
    case OPTION_INVERT_MOUSE: std::snprintf(text, size, "%s", o.invertMouse ? "On" : "Off"); break;
    case OPTION_FIELD_OF_VIEW: std::snprintf(text, size, "%u", unsigned(o.fieldOfView)); break;
    case OPTION_PICTURE_SHAPE: std::snprintf(text, size, "%s", o.keepAspect ? "Window's shape" : "Stretched 4:3"); break;
    case OPTION_VERTICAL_SYNC: std::snprintf(text, size, "%s", o.vsync ? "On" : "Off"); break;
    case OPTION_FRAME_LIMIT:
        if (o.frameLimit == 0)
            std::snprintf(text, size, "Off");
        else
            std::snprintf(text, size, "%u", unsigned(o.frameLimit));
        break;
    case OPTION_TEXT_SIZE: std::snprintf(text, size, "%s", TEXT_SIZES[o.textSize]); break;
    case OPTION_SHOW_TIMER: std::snprintf(text, size, "%s", o.showTimer ? "On" : "Off"); break;
    case OPTION_VOLUME: std::snprintf(text, size, "%u", unsigned(o.volume)); break;
    case OPTION_GOAL_BEACON: std::snprintf(text, size, "%s", o.goalBeacon ? "On" : "Off"); break;
    case OPTION_SOUND_IN_BACKGROUND: std::snprintf(text, size, "%s", o.soundInBackground ? "On" : "Off"); break;
    case OPTION_LOOK_SPEED: std::snprintf(text, size, "%u", unsigned(o.padLookSpeed)); break;
    case OPTION_INVERT_LOOK: std::snprintf(text, size, "%s", o.padInvertLook ? "On" : "Off"); break;
    case OPTION_DEAD_ZONE: std::snprintf(text, size, "%u%%", unsigned(o.padDeadZone)); break;
    default: std::snprintf(text, size, "%s", ""); break;
    }
}

void HandleOptionsKeys(Game& game)
{
    FlowState& flow = game.flow;
    if (TakePress(game.keys, KEY_ESCAPE)) {
        flow.screen = SCREEN_MAIN_MENU;
        flow.menu.cursor = MAIN_MENU_OPTIONS;
        return;
    }
    if (TakePress(game.keys, KEY_RETURN)) {
        // Enter on Keys opens the key page on the first action and its first key place, not yet
        // waiting. Returning keeps this frame's arrows off the options rows.
        if (flow.menu.cursor == OPTION_KEYS) {
            flow.screen = SCREEN_KEYS;
            flow.menu.cursor = 0;
            flow.menu.keySlot = 0;
            flow.menu.awaitingKey = false;
            return;
        }
        if (IsToggle(flow.menu.cursor)) ChangeRow(game.options, flow.menu.cursor, 1);
    }
    if (TakePress(game.keys, KEY_LEFT)) ChangeRow(game.options, flow.menu.cursor, -1);
    if (TakePress(game.keys, KEY_RIGHT)) ChangeRow(game.options, flow.menu.cursor, 1);
    StepCursor(game, OPTION_ROWS);
}

// The key or pad button pressed while the key page waits takes the place
// pointed at: a key for the two key places, a pad button for the last.
static bool BindPressed(Game& game)
{
    MenuState& menu = game.flow.menu;
    // The last place takes only pad buttons and the key places only codes KeyName names, so Enter,
    // Escape and the other unnamed keys never bind.
    const bool padPlace = menu.keySlot == PAD_BUTTON_SLOT;
    // Codes are tried from 0 up, and the first that fits and was pressed binds; with two pressed
    // in one frame, the lower code wins.
    for (unsigned code = 0; code < KEY_CODES; ++code) {
        const bool fits = padPlace ? IsBindablePadButton(code) : KeyName(code) != nullptr;
        if (!fits || !TakePress(game.keys, code)) continue;
        // menu.cursor is an action here: Enter on the Defaults row sets no wait, so that row never
        // reaches this.
        if (padPlace)
            BindPadButton(game.options.bindings, Action(menu.cursor), code);
        else
            BindKey(game.options.bindings, Action(menu.cursor), menu.keySlot, code);
        return true;
    }
    return false;
}

// Enter on a row waits for the next key, which takes that place; Escape
// while waiting leaves the binding as it was. Enter, Escape, F11 and F12
// cannot be bound: they keep their meaning everywhere, as South, East and
// Start do on a pad. Enter on "Defaults" undoes every binding at once, the
// way out of a tangle of stolen keys.
void HandleKeyPageKeys(Game& game)
{
    FlowState& flow = game.flow;
    if (flow.menu.awaitingKey) {
        // Escape is checked first, so it cancels before BindPressed looks at anything. A press
        // that fits no place leaves the page waiting.
        if (TakePress(game.keys, KEY_ESCAPE) || BindPressed(game)) flow.menu.awaitingKey = false;
        return;
    }
    if (TakePress(game.keys, KEY_ESCAPE)) {
        flow.screen = SCREEN_OPTIONS;
        flow.menu.cursor = OPTION_KEYS;
        return;
    }
    if (TakePress(game.keys, KEY_RETURN)) {
        // A fresh KeyBindings replaces the whole set, keys and pad buttons alike.
        if (flow.menu.cursor == KEY_PAGE_DEFAULTS)
            game.options.bindings = KeyBindings{};
        else
            flow.menu.awaitingKey = true;
        return;
    }
    // keySlot runs from 0 to PAD_BUTTON_SLOT and is kept as the cursor moves, so Up and Down stay
    // in the same column.
    if (TakePress(game.keys, KEY_LEFT) && flow.menu.keySlot > 0) flow.menu.keySlot -= 1;
    if (TakePress(game.keys, KEY_RIGHT) && flow.menu.keySlot < PAD_BUTTON_SLOT) flow.menu.keySlot += 1;
    StepCursor(game, KEY_PAGE_ROWS);
}
