/*
 * Tests how a game pad's reading joins the keyboard's. ReadPadFrame turns a PadState into key
 * states inside the frame StartKeyFrame opens. AddPadToTick then adds the sticks' walking and
 * looking to a tick's input before RunTick moves the player. The scene decides what the pad means:
 * in menus the D-pad and left stick act as arrow keys with auto-repeat, in play bound buttons act
 * as actions, and while binding only East's button leaves the wait. The dead-zone arithmetic is
 * checked on its own, and the last test drives the key page to bind a button.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/game_flow.h"
#include "game/options_page.h"
#include "game/pad.h"
#include "support/test_grid.h"

namespace {

// Builds a connected pad reading with the given button bits and stick axes; other fields keep
// PadState's defaults.
PadState Pad(uint32_t buttons = 0, int16_t leftX = 0, int16_t leftY = 0, int16_t rightX = 0, int16_t rightY = 0)
{
    PadState pad;
    pad.connected = true;
    pad.buttons = buttons;
    pad.leftX = leftX;
    pad.leftY = leftY;
    pad.rightX = rightX;
    pad.rightY = rightY;
    return pad;
}

// One frame: the keyboard's view taken, then the pad's added to it.
void Frame(PadInput& pad, KeyState& keys, const PadState& state, uint32_t nowMs, PadScene scene,
           const Options& options = Options{})
{
    // The key frame is started first, so the pad's buttons land in the same frame the assertions
    // then read.
    StartKeyFrame(keys);
    ReadPadFrame(pad, state, nowMs, scene, options, keys);
}

TEST(Pad, DeadZonesAsXInputDocumentsThemAndThePushBeyond)
{
    struct Case {
        const char* what;
        int32_t x, y, zone;
        double pushX, pushY;
    };
    // A push counts only beyond a round dead zone, scaled so the zone's edge gives 0 and full
    // deflection gives 1. The left zone is 7849, so one unit past it gives 1/(32767 - 7849) =
    // 1/24918. 20728 is halfway from the right zone to 32767. At (6000, 6000) the length is about
    // 8485, which is 636 past 7849. So the push is 636/24918, about 0.0255, or 0.01806 on each
    // axis. The corner's length is held to 1, giving √0.5 on each axis, and -32768 is held to -1.
    const Case cases[] = {
        {"at rest", 0, 0, LEFT_STICK_DEAD_ZONE, 0.0, 0.0},
        {"on the left zone's edge", LEFT_STICK_DEAD_ZONE, 0, LEFT_STICK_DEAD_ZONE, 0.0, 0.0},
        {"just past it: just above nothing", 0, LEFT_STICK_DEAD_ZONE + 1, LEFT_STICK_DEAD_ZONE, 0.0, 1.0 / 24918},
        {"inside the right zone", RIGHT_STICK_DEAD_ZONE, 0, RIGHT_STICK_DEAD_ZONE, 0.0, 0.0},
        {"halfway beyond the right zone", 20728, 0, RIGHT_STICK_DEAD_ZONE, 0.5, 0.0},
        {"a full push up", 0, 32767, LEFT_STICK_DEAD_ZONE, 0.0, 1.0},
        {"a full push down, one further", 0, -32768, LEFT_STICK_DEAD_ZONE, 0.0, -1.0},
        {"the square's corner is a full push along the diagonal", 32767, 32767, LEFT_STICK_DEAD_ZONE,
         std::sqrt(0.5), std::sqrt(0.5)},
        {"round, not square: each axis inside, together outside", 6000, 6000, LEFT_STICK_DEAD_ZONE, 0.01806,
         0.01806},
    };
    for (const Case& c : cases) {
        const StickPush push = PastDeadZone(c.x, c.y, c.zone);
        EXPECT_NEAR(push.x, c.pushX, 1e-4) << c.what;
        EXPECT_NEAR(push.y, c.pushY, 1e-4) << c.what;
        // A push just past the zone must share the expected sign, so it is neither lost nor
        // flipped.
        EXPECT_GE(push.y * c.pushY, 0.0) << "just past the zone is above zero: " << c.what;
    }
    // The zone scales by a percentage: 50% of the right stick's zone rounds to 4345.
    EXPECT_EQ(ScaledDeadZone(LEFT_STICK_DEAD_ZONE, 100), 7849);
    EXPECT_EQ(ScaledDeadZone(RIGHT_STICK_DEAD_ZONE, 50), 4345);
    // A trigger counts as pressed only above its dead zone, not when it sits on it.
    EXPECT_FALSE(TriggerPressed(TRIGGER_DEAD_ZONE));
    EXPECT_TRUE(TriggerPressed(TRIGGER_DEAD_ZONE + 1));
}

// The sticks through a tick of play in an open room, facing up the grid.
TEST(Pad, SticksWalkAndLookAsFarAsTheyArePushed)
{
    struct Case {
        const char* what;
        PadState pad;
        unsigned keyHeld;
        bool invert;
        double dx, dz, yaw, pitch;
    };
    // (20308 - 7849) / 24918 is 0.5, half a push by the measure above.
    const int16_t half = 20308;   // half way from the left zone to a full push
    // A full push moves 0.05 in the 10 ms tick, so half a push moves 0.025; forward lowers z. The
    // default look speed, 180 degrees a second, turns 1.8 degrees in 10 ms. Turning right makes
    // yaw negative, and looking up makes pitch negative unless inverted. A held Down overrides the
    // stick on its axis, giving Back's full 0.05.
    const Case cases[] = {
        {"half a push forward: half a step", Pad(0, 0, half), 0, false, 0.0, -0.025, 0.0, 0.0},
        {"a full push right: a step aside", Pad(0, 32767, 0), 0, false, 0.05, 0.0, 0.0, 0.0},
        {"inside the dead zone: still", Pad(0, 5000, -5000), 0, false, 0.0, 0.0, 0.0, 0.0},
        {"a key on the walking axis is the key's", Pad(0, 0, half), KEY_DOWN, false, 0.0, 0.05, 0.0, 0.0},
        {"the right stick right turns right at 180 degrees a second", Pad(0, 0, 0, 32767), 0, false, 0, 0, -1.8, 0},
        {"pushed up, it looks up", Pad(0, 0, 0, 0, 32767), 0, false, 0, 0, 0.0, -1.8},
        {"inverted, up looks down", Pad(0, 0, 0, 0, 32767), 0, true, 0, 0, 0.0, 1.8},
    };
    for (const Case& c : cases) {
        Labyrinth labyrinth;
        TestGrid grid;
        grid.Set(labyrinth, {".....", ".....", ".....", ".....", "....."});
        Options options;
        options.padInvertLook = c.invert;
        KeyState keys;
        PadInput pad;
        // The key is noted down before the frame starts, so it counts as held in that frame.
        if (c.keyHeld) NoteKeyEvent(keys, c.keyHeld, true);
        Frame(pad, keys, c.pad, 0, PAD_IN_PLAY, options);
        // The keyboard's held movement comes first; AddPadToTick then adds the sticks for the 10
        // ms the tick lasts.
        TickInput input = {HeldMovement(keys, options.bindings), 0, 0, 0.15};
        AddPadToTick(input, pad, options, 10);
        // Starts in the middle of the open 5 by 5 grid, so no wall stops a single step.
        Player player{2.0f, 2.0f, 0.0f, 0.0f};
        RunTick(player, labyrinth, input);
        EXPECT_NEAR(player.playerX - 2.0, c.dx, 1e-4) << c.what;
        EXPECT_NEAR(player.playerZ - 2.0, c.dz, 1e-4) << c.what;
        EXPECT_NEAR(player.yaw, c.yaw, 1e-4) << c.what;
        EXPECT_NEAR(player.pitch, c.pitch, 1e-4) << c.what;
    }
}

// A direction held in a menu steps at once, again after the delay, then at
// the interval, as a key's auto-repeat does; in play the stick only walks.
TEST(Pad, DirectionsHeldInAMenuStepAtTheMenusPace)
{
    struct Case {
        const char* what;
        PadState held;
        PadScene scene;
        unsigned key;
        std::vector<bool> steps;   // at 0, 100, 499, 500, 599, 600 ms
    };
    // A step at once, none before 500 ms, one at 500, then one every 100 ms: steps at 0, 500 and
    // 600.
    const std::vector<bool> repeating = {true, false, false, true, false, true};
    // The stick acts as a direction only when it leans far enough: -30000 counts, -17000 does not.
    // At 30000 right and 9000 up it gives Right. In play the stick walks instead and makes no
    // arrow key.
    const Case cases[] = {
        {"the D-pad down", Pad(1u << PAD_DPAD_DOWN), PAD_IN_MENUS, KEY_DOWN, repeating},
        {"the left stick down", Pad(0, 0, -30000), PAD_IN_MENUS, KEY_DOWN, repeating},
        {"the left stick right, a little up", Pad(0, 30000, 9000), PAD_IN_MENUS, KEY_RIGHT, repeating},
        {"the left stick leaning too little", Pad(0, 0, -17000), PAD_IN_MENUS, KEY_DOWN, std::vector<bool>(6, false)},
        {"the left stick in play", Pad(0, 0, -30000), PAD_IN_PLAY, KEY_DOWN, std::vector<bool>(6, false)},
    };
    const uint32_t times[] = {0, 100, 499, 500, 599, 600};
    for (const Case& c : cases) {
        PadInput pad;
        KeyState keys;
        for (size_t k = 0; k < c.steps.size(); ++k) {
            Frame(pad, keys, c.held, times[k], c.scene);
            // TakePress uses up the press, so each frame sees only a new press or repeat, not one
            // left from before.
            EXPECT_EQ(TakePress(keys, c.key), c.steps[k]) << c.what << " at " << times[k] << " ms";
        }
        // A centred reading must release the direction's key.
        Frame(pad, keys, Pad(), 700, c.scene);
        EXPECT_FALSE(IsHeld(keys, c.key)) << c.what << ": let go";
    }
}

// Each button pressed alone for a frame: the keyboard key it stands for.
TEST(Pad, EveryButtonIsTheKeyItStandsForUnlessBoundInPlay)
{
    struct Case {
        PadButton button;
        PadScene scene;
        unsigned key;   // NO_KEY: no key of the keyboard
        unsigned padCode;
    };
    // In menus South and East stand for Enter and Escape, and the shoulders for Page Up and Page
    // Down. In play, buttons bound to actions give no key, while Start still gives Escape. While
    // binding, only East yields a key, Escape, so every other button stays free to be bound.
    const Case cases[] = {
        {PAD_SOUTH, PAD_IN_MENUS, KEY_RETURN, KEY_PAD_SOUTH},
        {PAD_EAST, PAD_IN_MENUS, KEY_ESCAPE, KEY_PAD_EAST},
        {PAD_START, PAD_IN_PLAY, KEY_ESCAPE, KEY_PAD_START},
        {PAD_NORTH, PAD_IN_MENUS, 'R', KEY_PAD_NORTH},
        {PAD_WEST, PAD_IN_PLAY, 'G', KEY_PAD_WEST},
        {PAD_LEFT_SHOULDER, PAD_IN_MENUS, KEY_PRIOR, KEY_PAD_LEFT_SHOULDER},
        {PAD_RIGHT_SHOULDER, PAD_IN_MENUS, KEY_NEXT, KEY_PAD_RIGHT_SHOULDER},
        {PAD_DPAD_UP, PAD_IN_MENUS, KEY_UP, KEY_PAD_UP},
        {PAD_DPAD_LEFT, PAD_IN_MENUS, KEY_LEFT, KEY_PAD_LEFT},
        {PAD_RIGHT_SHOULDER, PAD_IN_PLAY, NO_KEY, KEY_PAD_RIGHT_SHOULDER},   // bound to Step right
        {PAD_DPAD_UP, PAD_IN_PLAY, NO_KEY, KEY_PAD_UP},                      // bound to Forward
        {PAD_BACK, PAD_IN_MENUS, NO_KEY, KEY_PAD_BACK},                      // only the map's
        {PAD_SOUTH, PAD_BINDING, NO_KEY, KEY_PAD_SOUTH},
        {PAD_EAST, PAD_BINDING, KEY_ESCAPE, KEY_PAD_EAST},                   // to stop waiting
        {PAD_DPAD_DOWN, PAD_BINDING, NO_KEY, KEY_PAD_DOWN},
    };
    for (const Case& c : cases) {
        PadInput pad;
        KeyState keys;
        Frame(pad, keys, Pad(1u << c.button), 0, c.scene);
        unsigned pressed = NO_KEY;
        // Scans every other code for a fresh press and keeps the last one found. The pad's own
        // code is skipped because it is pressed as well.
        for (unsigned code = 1; code < KEY_CODES; ++code)
            if (code != c.padCode && PressedFromUp(keys, code)) pressed = code;
        EXPECT_EQ(pressed, c.key) << PadButtonName(c.padCode) << " in scene " << c.scene;
        EXPECT_TRUE(PressedFromUp(keys, c.padCode)) << PadButtonName(c.padCode);
    }
}

TEST(Pad, BoundButtonsActAndATapBetweenTwoReadingsCountsOnce)
{
    // Default bindings: Back is Map's button, the D-pad up is Forward's and the left shoulder is
    // Step left's.
    const KeyBindings bindings;
    PadInput pad;
    KeyState keys;
    PadState tap = Pad();
    // A press and release that both fall between two readings shows only in tapped, not in
    // buttons.
    tap.tapped = 1u << PAD_BACK;
    Frame(pad, keys, tap, 0, PAD_IN_PLAY);
    EXPECT_TRUE(TakeAction(keys, bindings, ACTION_MAP)) << "Back opens the map";
    // The tap is pressed and released within this one frame, so it does not stay held.
    EXPECT_TRUE(WentUp(keys, KEY_PAD_BACK)) << "and is up again";
    Frame(pad, keys, Pad(1u << PAD_LEFT_SHOULDER | 1u << PAD_DPAD_UP), 10, PAD_IN_PLAY);
    // TakeAction already used up the tap, and this frame has no Back bit, so the map is not opened
    // twice.
    EXPECT_FALSE(TakeAction(keys, bindings, ACTION_MAP)) << "once";
    EXPECT_EQ(HeldMovement(keys, bindings), 1u << ACTION_FORWARD | 1u << ACTION_STEP_LEFT);
    PadState triggers = Pad();
    // 200 counts as a press, so the trigger's own code is held.
    triggers.leftTrigger = 200;
    Frame(pad, keys, triggers, 20, PAD_IN_PLAY);
    EXPECT_TRUE(IsHeld(keys, KEY_PAD_LEFT_TRIGGER));
}

TEST(Pad, APadPulledOutMidWalkStopsTheWalk)
{
    Labyrinth labyrinth;
    TestGrid grid;
    // One column six rows long; the player starts at z 5, and walking forward lowers z.
    grid.Set(labyrinth, {".", ".", ".", ".", ".", "."});
    const Options options;
    PadInput pad;
    KeyState keys;
    Player player{0.0f, 5.0f, 0.0f, 0.0f};
    // Walks once with the stick and once with the D-pad, three frames each, before the pad
    // vanishes.
    const PadState walking[] = {Pad(0, 0, 32767), Pad(1u << PAD_DPAD_UP)};
    for (const PadState& state : walking) {
        for (uint32_t frame = 0; frame < 3; ++frame) {
            Frame(pad, keys, state, frame * 10, PAD_IN_PLAY);
            TickInput input = {HeldMovement(keys, options.bindings), 0, 0, 0.15};
            AddPadToTick(input, pad, options, 10);
            RunTick(player, labyrinth, input);
        }
        const float walked = player.playerZ;
        Frame(pad, keys, PadState{}, 100, PAD_IN_PLAY);   // gone: no longer connected
        TickInput input = {HeldMovement(keys, options.bindings), 0, 0, 0.15};
        AddPadToTick(input, pad, options, 10);
        RunTick(player, labyrinth, input);
        EXPECT_LT(walked, 5.0f);
        // The walk must stop at once: nothing held from the frames before the pad was lost may
        // still move the player.
        EXPECT_EQ(player.playerZ, walked) << "no step after the pad went";
    }
}

// On the key page: Right twice reaches the pad's place; the button pressed
// there is the action's, taken from the action that had it.
Game game;

TEST(Pad, ARepressedButtonMovesFromTheActionThatHadIt)
{
    // Reset and placed straight on the key page; the binding below lands on Forward, its first
    // row.
    ResetGameState(game);
    game.flow.screen = SCREEN_KEYS;
    auto press = [](unsigned code) {
        NoteKeyEvent(game.keys, code, true);
        StartKeyFrame(game.keys);
        HandleFlowKeys(game);
        NoteKeyEvent(game.keys, code, false);
    };
    // The Right presses carry the place past Forward's two keys to its pad button, and Return
    // starts the wait.
    for (unsigned code : {unsigned(KEY_RIGHT), unsigned(KEY_RIGHT), unsigned(KEY_RIGHT), unsigned(KEY_RETURN)})
        press(code);
    ASSERT_TRUE(game.flow.menu.awaitingKey);
    press(KEY_PAD_SOUTH);   // Enter's: never bound
    press(KEY_F5);          // a key: not for the pad's place
    EXPECT_TRUE(game.flow.menu.awaitingKey);
    press(KEY_PAD_LEFT_SHOULDER);
    // The left shoulder is a pad button, so it binds and ends the wait.
    EXPECT_FALSE(game.flow.menu.awaitingKey);
    EXPECT_EQ(game.options.bindings.padButtons[ACTION_FORWARD], unsigned(KEY_PAD_LEFT_SHOULDER));
    EXPECT_EQ(game.options.bindings.padButtons[ACTION_STEP_LEFT], NO_KEY) << "taken from Step left";
    EXPECT_EQ(game.options.bindings.keys[ACTION_FORWARD][0], unsigned(KEY_UP)) << "the keys stay";
}

}  // namespace
