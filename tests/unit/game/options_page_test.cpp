/*
 * Drives the options page and its key page through HandleFlowKeys, one key press per frame, on a
 * shared Game. It then reads back the flow state, the options and the text each row shows. SetUp
 * resets the game and presses Down then Return on the main menu, so each test starts on the open
 * page with the pointer on its first row. Values are checked two ways: as raw option fields and as
 * the strings OptionRowValue formats for drawing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_flow.h"
#include "game/options_page.h"
#include "platform/keys.h"

namespace {

// Shared by every test in this file and reset by SetUp, so each test begins from the same state.
Game game;

// One whole press. The key goes down, a frame starts and the flow handles it, then the key goes
// up. This makes the next Press of the same key a fresh press from up rather than a held key.
void Press(unsigned code)
{
    NoteKeyEvent(game.keys, code, true);
    StartKeyFrame(game.keys);
    HandleFlowKeys(game);
    NoteKeyEvent(game.keys, code, false);
}

void PressAll(const std::vector<unsigned>& codes)
{
    for (unsigned code : codes) Press(code);
}

std::string Shown(uint32_t row)
{
    // Every expected value string in these tests fits this 32-byte buffer.
    char text[32];
    OptionRowValue(game.options, row, text, sizeof text);
    return text;
}

class OptionsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGameState(game);
        PressAll({KEY_DOWN, KEY_RETURN});   // "Options"
    }
};

TEST_F(OptionsPage, OpensFromTheMainMenuAndEscapeGoesBackToItsRow)
{
    ASSERT_EQ(game.flow.screen, SCREEN_OPTIONS);
    EXPECT_EQ(game.flow.menu.cursor, 0u);
    // Escape returns to the main menu with its pointer on the Options row, not the top row.
    Press(KEY_ESCAPE);
    EXPECT_EQ(game.flow.screen, SCREEN_MAIN_MENU);
    EXPECT_EQ(game.flow.menu.cursor, MAIN_MENU_OPTIONS);
    EXPECT_TRUE(SameOptions(game.options, Options{})) << "looking changes nothing";
}

// Each row: the keys pressed on it and the value it then shows.
TEST_F(OptionsPage, LeftAndRightStepEachValueWithinItsRange)
{
    struct Case {
        uint32_t row;
        std::vector<unsigned> keys;
        const char* shown;
    };
    // The defaults are 0.15 sensitivity, 45 degrees of view, frame limit Off, volume 80, look
    // speed 180 and dead zone 100%. From them the steps are: sensitivity 0.05 between 0.05 and
    // 0.50, view 5 between 30 and 110, volume 10 between 0 and 100, look speed 30 between 30 and
    // 720, and dead zone 10 up to 200%. Presses past an end stay there, so twelve Rights from 0.15
    // stop at 0.50. Text size goes from FollowWindow to Normal on Right and to Large on Left.
    const Case cases[] = {
        {OPTION_MOUSE_SENSITIVITY, {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT}, "0.30"},
        {OPTION_MOUSE_SENSITIVITY, {KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_LEFT}, "0.05"},
        {OPTION_MOUSE_SENSITIVITY, std::vector<unsigned>(12, KEY_RIGHT), "0.50"},
        {OPTION_INVERT_MOUSE, {KEY_RETURN}, "On"},
        {OPTION_INVERT_MOUSE, {KEY_RIGHT, KEY_LEFT}, "Off"},
        {OPTION_FIELD_OF_VIEW, std::vector<unsigned>(9, KEY_RIGHT), "90"},
        {OPTION_FIELD_OF_VIEW, std::vector<unsigned>(20, KEY_LEFT), "30"},
        {OPTION_FIELD_OF_VIEW, std::vector<unsigned>(20, KEY_RIGHT), "110"},
        {OPTION_PICTURE_SHAPE, {KEY_RETURN}, "Window's shape"},
        {OPTION_VERTICAL_SYNC, {KEY_RIGHT}, "On"},
        {OPTION_FRAME_LIMIT, {KEY_RIGHT, KEY_RIGHT}, "60"},
        {OPTION_FRAME_LIMIT, std::vector<unsigned>(9, KEY_RIGHT), "144"},
        {OPTION_FRAME_LIMIT, {KEY_RIGHT, KEY_LEFT, KEY_LEFT}, "Off"},
        {OPTION_TEXT_SIZE, {KEY_RIGHT}, "Normal"},
        {OPTION_TEXT_SIZE, {KEY_LEFT}, "Large"},
        {OPTION_VOLUME, {KEY_LEFT, KEY_LEFT}, "60"},
        {OPTION_VOLUME, std::vector<unsigned>(12, KEY_LEFT), "0"},
        {OPTION_VOLUME, std::vector<unsigned>(5, KEY_RIGHT), "100"},
        {OPTION_SHOW_TIMER, {KEY_RETURN}, "On"},
        {OPTION_GOAL_BEACON, {KEY_RETURN}, "On"},
        {OPTION_SOUND_IN_BACKGROUND, {KEY_RIGHT}, "On"},
        {OPTION_LOOK_SPEED, {KEY_RIGHT}, "210"},
        {OPTION_LOOK_SPEED, std::vector<unsigned>(30, KEY_LEFT), "30"},
        {OPTION_LOOK_SPEED, std::vector<unsigned>(30, KEY_RIGHT), "720"},
        {OPTION_INVERT_LOOK, {KEY_RETURN}, "On"},
        {OPTION_DEAD_ZONE, {KEY_LEFT, KEY_LEFT}, "80%"},
        {OPTION_DEAD_ZONE, std::vector<unsigned>(12, KEY_RIGHT), "200%"},
    };
    for (const Case& c : cases) {
        // Each case starts from default options but sets the pointer itself, so its keys act on
        // that row alone.
        game.options = Options{};
        game.flow.menu.cursor = c.row;
        PressAll(c.keys);
        EXPECT_EQ(Shown(c.row), c.shown) << OptionRowName(c.row);
        EXPECT_EQ(game.flow.menu.cursor, c.row) << "Left and Right leave the pointer";
    }

    // A hand-edited value between the steps moves to the next one its way.
    game.options.mouseSensitivity = 0.12;
    game.flow.menu.cursor = OPTION_MOUSE_SENSITIVITY;
    Press(KEY_RIGHT);
    EXPECT_EQ(game.options.mouseSensitivity, 0.15);
    game.options.frameLimit = 75;
    game.flow.menu.cursor = OPTION_FRAME_LIMIT;
    Press(KEY_LEFT);
    EXPECT_EQ(game.options.frameLimit, 60u);
    game.options.volume = 75;
    game.flow.menu.cursor = OPTION_VOLUME;
    Press(KEY_RIGHT);
    EXPECT_EQ(game.options.volume, 80u);
}

TEST_F(OptionsPage, TheKeyPageBindsTheNextKeyAndMovesItFromElsewhere)
{
    game.flow.menu.cursor = OPTION_KEYS;
    // Return on the Keys row opens the key page, where later presses bind keys instead of changing
    // values.
    Press(KEY_RETURN);
    ASSERT_EQ(game.flow.screen, SCREEN_KEYS);

    PressAll({KEY_RETURN, 'I'});   // Forward's first key
    EXPECT_EQ(game.options.bindings.keys[ACTION_FORWARD][0], unsigned('I'));
    EXPECT_EQ(game.options.bindings.keys[ACTION_FORWARD][1], unsigned('W'));

    PressAll({KEY_DOWN, KEY_RIGHT, KEY_RETURN, 'W'});   // Back's second key: W leaves Forward
    EXPECT_EQ(game.options.bindings.keys[ACTION_BACK][1], unsigned('W'));
    // Forward's defaults are Up and W. Binding W to Back empties Forward's second place (NO_KEY),
    // so W is not held by both actions.
    EXPECT_EQ(game.options.bindings.keys[ACTION_FORWARD][1], NO_KEY);

    // Enter, F11 and F12 are not taken while waiting; Escape cancels.
    PressAll({KEY_RETURN, KEY_RETURN, KEY_F1, KEY_F11, KEY_F12});
    // The second Return and the three function keys are all ignored, so the wait begun by the
    // first Return is still open.
    EXPECT_TRUE(game.flow.menu.awaitingKey);
    Press(KEY_ESCAPE);
    EXPECT_FALSE(game.flow.menu.awaitingKey);
    EXPECT_EQ(game.options.bindings.keys[ACTION_BACK][1], unsigned('W'));
    EXPECT_EQ(game.flow.screen, SCREEN_KEYS) << "the first Escape only cancels the wait";

    Press(KEY_ESCAPE);
    EXPECT_EQ(game.flow.screen, SCREEN_OPTIONS);
    // Leaving the key page puts the pointer back on the Keys row it was opened from.
    EXPECT_EQ(game.flow.menu.cursor, OPTION_KEYS);
}

// F1's card names the keys as bound now: G and H give way to an action.
TEST_F(OptionsPage, TheKeyCardNamesTheKeysBoundNow)
{
    BindKey(game.options.bindings, ACTION_FORWARD, 0, 'I');
    BindKey(game.options.bindings, ACTION_STEP_LEFT, 1, 'G');
    BindKey(game.options.bindings, ACTION_MAP, 0, NO_KEY);
    KeyCardRow rows[KEY_CARD_ROWS];
    // Fills KEY_CARD_ROWS rows, each a label and its keys joined by ", ". The last row lists the
    // fixed keys.
    KeyCardRows(game.options.bindings, rows);
    std::string card;
    for (const KeyCardRow& row : rows) card += std::string(row.what) + ": " + row.keys + "\n";
    EXPECT_EQ(card, "Forward: I, W\nBack: Down, S\nTurn left: Left\nTurn right: Right\nStep left: A, G\n"
                    "Step right: D\nMap: -\nReload: F5\nMarker: B\nCompass: C\nGhost: -\nHint: H\nBest run: R\n"
                    "Menu, full screen, quit: Esc, F11, F12\n");
}

// Binding a key elsewhere can take an action's last one: the key page says
// so, and "Defaults", below the actions, gives every key back.
TEST_F(OptionsPage, AnActionLeftWithoutKeysIsToldAndDefaultsGiveThemBack)
{
    struct Case {
        std::vector<unsigned> keys;   // from Forward's first place
        const char* warning;
    };
    // The cases run in order on one key page, and Defaults undoes each before the next. The second
    // binds A to Back's first place, taking Step left's only key. The third binds M and F5 to
    // Forward's two places, taking the only keys of Map and Reload. The warning names the first
    // such action and counts the others.
    const Case cases[] = {
        {{}, ""},
        {{KEY_DOWN, KEY_RETURN, 'A'}, "Step left has no key"},
        {{KEY_RETURN, 'M', KEY_RIGHT, KEY_RETURN, KEY_F5}, "Map and 1 more have no key"},
    };
    game.flow.menu.cursor = OPTION_KEYS;
    Press(KEY_RETURN);
    for (const Case& c : cases) {
        char warning[64];
        // The pointer and key place are set by hand because after Defaults the pointer is left on
        // that row.
        game.flow.menu.cursor = 0;
        game.flow.menu.keySlot = 0;
        PressAll(c.keys);
        KeylessActionWarning(game.options.bindings, warning, sizeof warning);
        EXPECT_STREQ(warning, c.warning);
        // From row 0 this many Downs must reach the Defaults row; the assertion ends the test if
        // they do not.
        PressAll(std::vector<unsigned>(KEY_PAGE_ROWS, KEY_DOWN));
        ASSERT_EQ(game.flow.menu.cursor, KEY_PAGE_DEFAULTS) << "the last row";
        Press(KEY_RETURN);
        EXPECT_FALSE(game.flow.menu.awaitingKey);
        // Defaults must end any wait and give back every binding, so the options equal a fresh
        // Options again.
        EXPECT_TRUE(SameOptions(game.options, Options{})) << c.warning;
    }
}

}  // namespace
