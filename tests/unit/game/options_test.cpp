/*
 * Checks how ReadOptions takes an ini-style text line by line over the default options, keeping a
 * value only when it is whole and in range. It also checks how WriteOptions lays the options out
 * again. Each fixture test either writes text into a temporary Options.ini and reads it into a
 * default Options, or writes options there and returns the exact bytes, so line endings and order
 * are compared too. Further tests cover key and pad button names and the rule that a key or button
 * belongs to at most one action. They also cover round trips and text height in pixels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/options.h"
#include "platform/keys.h"
#include "support/temp_folder.h"

namespace {

// The exact bytes WriteOptions gives for default options: CRLF endings, " = " between key and
// value, key bindings as space-separated names and flags as 0 or 1. Pad lines, the player name and
// later lines such as Marker are absent because they still hold their defaults.
const char DEFAULT_TEXT[] =
    "[Controls]\r\nMouseSensitivity = 0.15\r\nInvertMouse = 0\r\nForward = Up W\r\nBack = Down S\r\n"
    "TurnLeft = Left\r\nTurnRight = Right\r\nStepLeft = A\r\nStepRight = D\r\nMap = M\r\nReload = F5\r\n"
    "[View]\r\nFieldOfView = 45\r\nKeepAspect = 0\r\nVSync = 0\r\nFrameLimit = 0\r\nTextSize = FollowWindow\r\nGhost = 0\r\n"
    "ShowTimer = 0\r\n"
    "[Sound]\r\nVolume = 80\r\nGoalBeacon = 0\r\nSoundInBackground = 0\r\n";

class OptionsFile : public ::testing::Test {
protected:
    Options Read(const std::string& text)
    {
        // Binary mode keeps the text's own line endings, so cases can put \r or plain \n in the
        // file.
        std::ofstream(folder.File("Options.ini"), std::ios::binary) << text;
        Options options;
        ReadOptions(options, folder.File("Options.ini").c_str());
        return options;
    }
    std::string Written(const Options& options)
    {
        // A refusal is reported but not fatal; the file is still read back and returned.
        EXPECT_EQ(WriteOptions(options, folder.File("Options.ini").c_str()), WriteRefusal::NONE);
        std::ifstream in(folder.File("Options.ini"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A fresh fixture, and so a fresh folder, is made for each test, so no file carries over
    // between tests.
    TempFolder folder;
};

TEST_F(OptionsFile, NoFileIsTodaysGameAndTheDefaultsWriteAsDocumented)
{
    Options options;
    // A missing file is no error: every option keeps its default.
    ReadOptions(options, folder.File("absent.ini").c_str());
    EXPECT_TRUE(SameOptions(options, Options{}));
    EXPECT_EQ(Written(options), DEFAULT_TEXT);
    EXPECT_TRUE(SameOptions(Read(DEFAULT_TEXT), Options{})) << "the written file reads back as it was";
}

// Each line on its own over the defaults: what it leaves in the options.
TEST_F(OptionsFile, EachLineIsTakenOnlyWhenItIsWholeAndInRange)
{
    struct Case {
        const char* line;
        double sensitivity;
        uint32_t fov, frameLimit;
        bool invert, keepAspect;
        TextSize textSize;
    };
    // A rejected value leaves the default. 0.51 and 0.04 fall outside 0.05 to 0.5, so sensitivity
    // stays 0.15. The whole value must be a number, so "0.2x", "nan" and an empty value fail.
    // Whole-number fields refuse 60.5, -45, -1, 1e300, "inf" and a value too large for the field,
    // which is refused rather than wrapped. No space around "=" and a trailing \r are both
    // accepted. Only 1 turns a flag on; text size takes only its names, and a line starting with
    // spaces is not read as a key.
    const Case cases[] = {
        {"MouseSensitivity = 0.3", 0.3, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"MouseSensitivity=0.12", 0.12, 45, 0, false, false, TEXT_FOLLOW_WINDOW},   // hand-edited, off the steps
        {"MouseSensitivity = 0.5", 0.5, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"MouseSensitivity = 0.51", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"MouseSensitivity = 0.04", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"MouseSensitivity = 0.2x", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"MouseSensitivity = nan", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"MouseSensitivity =", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"FieldOfView = 90\r", 0.15, 90, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"FieldOfView = 110", 0.15, 110, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"FieldOfView = 111", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"FieldOfView = 60.5", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"FieldOfView = -45", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"FrameLimit = 144", 0.15, 45, 144, false, false, TEXT_FOLLOW_WINDOW},
        {"FrameLimit = 5", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"FrameLimit = 99999999999", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"FrameLimit = 1e300", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"FrameLimit = -1", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"FrameLimit = inf", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"InvertMouse = 1", 0.15, 45, 0, true, false, TEXT_FOLLOW_WINDOW},
        {"InvertMouse = yes", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"KeepAspect = 1", 0.15, 45, 0, false, true, TEXT_FOLLOW_WINDOW},
        {"TextSize = Large", 0.15, 45, 0, false, false, TEXT_LARGE},
        {"TextSize = Normal", 0.15, 45, 0, false, false, TEXT_NORMAL},
        {"TextSize = Huge", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
        {"  FieldOfView = 90", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},   // keys start their line
        {"\x01\xff garbage", 0.15, 45, 0, false, false, TEXT_FOLLOW_WINDOW},
    };
    for (const Case& c : cases) {
        // Each line is read alone over the defaults, with the newline it needs added.
        const Options o = Read(std::string(c.line) + "\n");
        EXPECT_EQ(o.mouseSensitivity, c.sensitivity) << c.line;
        EXPECT_EQ(o.fieldOfView, c.fov) << c.line;
        EXPECT_EQ(o.frameLimit, c.frameLimit) << c.line;
        EXPECT_EQ(o.invertMouse, c.invert) << c.line;
        EXPECT_EQ(o.keepAspect, c.keepAspect) << c.line;
        EXPECT_EQ(o.textSize, c.textSize) << c.line;
    }

    struct SoundCase {
        const char* line;
        uint32_t volume;
        bool beacon, background;
    };
    // Volume keeps an off-step 75 as written, but refuses 101, fractions and negatives and keeps
    // 80.
    const SoundCase soundCases[] = {
        {"Volume = 0", 0, false, false},        {"Volume = 75", 75, false, false},   // off the steps
        {"Volume = 101", 80, false, false},     {"Volume = 50.5", 80, false, false},
        {"Volume = -10", 80, false, false},     {"GoalBeacon = 1", 80, true, false},
        {"SoundInBackground = 1", 80, false, true},
    };
    for (const SoundCase& c : soundCases) {
        const Options o = Read(std::string(c.line) + "\n");
        EXPECT_EQ(o.volume, c.volume) << c.line;
        EXPECT_EQ(o.goalBeacon, c.beacon) << c.line;
        EXPECT_EQ(o.soundInBackground, c.background) << c.line;
    }
    EXPECT_TRUE(Read("ShowTimer = 1\n").showTimer);
    // As with the other flags, "on" is not 1, so the timer stays off.
    EXPECT_FALSE(Read("ShowTimer = on\n").showTimer);
}

TEST_F(OptionsFile, KeyLinesBindByNameAndAKeyIsNeverBoundTwice)
{
    struct Case {
        const char* text;
        Action action;
        unsigned first, second;
    };
    // A key line holds one or two names, in any case; with one name the second place is cleared.
    // The line is skipped whole, and Forward keeps Up and W, if it has three names, an unknown
    // name, or a reserved key such as Enter, F1, F11 or F12. An empty value clears both places.
    const Case cases[] = {
        {"Forward = I\n", ACTION_FORWARD, 'I', NO_KEY},
        {"Forward = pageup home\n", ACTION_FORWARD, KEY_PRIOR, KEY_HOME},   // any case
        {"Forward = Space F9\n", ACTION_FORWARD, KEY_SPACE, KEY_F1 + 8},
        {"Forward = Up W X\n", ACTION_FORWARD, KEY_UP, 'W'},         // three names: the line is skipped
        {"Forward = Enter\n", ACTION_FORWARD, KEY_UP, 'W'},          // Enter keeps its meaning
        {"Forward = F12\n", ACTION_FORWARD, KEY_UP, 'W'},
        {"Forward = F11\n", ACTION_FORWARD, KEY_UP, 'W'},            // the full-screen key
        {"Forward = F1\n", ACTION_FORWARD, KEY_UP, 'W'},             // the key card's
        {"Forward = Up Nonsense\n", ACTION_FORWARD, KEY_UP, 'W'},
        {"Forward =\n", ACTION_FORWARD, NO_KEY, NO_KEY},            // as an action without keys is written
        {"Map = M\nMapping = Q\n", ACTION_MAP, 'M', NO_KEY},         // a longer key is no "Map" line
        // Moved, not doubled: M goes to Forward and leaves Map without a key.
        {"Forward = M\n", ACTION_MAP, NO_KEY, NO_KEY},
        {"Forward = M\n", ACTION_FORWARD, 'M', NO_KEY},
        {"Back = W\n", ACTION_FORWARD, KEY_UP, NO_KEY},
    };
    for (const Case& c : cases) {
        const Options o = Read(c.text);
        EXPECT_EQ(o.bindings.keys[c.action][0], c.first) << c.text;
        EXPECT_EQ(o.bindings.keys[c.action][1], c.second) << c.text;
    }

    // Every name the file can hold reads back as its key.
    for (unsigned code = 0; code < KEY_CODES; ++code) {
        // Codes without a name return null and are skipped; each named code must map back to
        // itself, so KeyName and KeyOfName agree on every name written.
        const char* name = KeyName(code);
        if (name) {
            EXPECT_EQ(KeyOfName(name), code) << name;
        }
    }
    // Enter, Escape, F11, F12 and code 0 have no name, so none can ever be written as a binding.
    for (unsigned code : {unsigned(KEY_RETURN), unsigned(KEY_ESCAPE), unsigned(KEY_F11), unsigned(KEY_F12), 0u})
        EXPECT_EQ(KeyName(code), nullptr) << code;
}

TEST_F(OptionsFile, PadLinesCountInTheirOwnSectionAndAButtonIsNeverBoundTwice)
{
    struct Case {
        const char* text;
        uint32_t lookSpeed, deadZone;
        Action action;
        unsigned button;
    };
    // Pad defaults are look speed 180, dead zone 100 and Map on the Back button; 721 and 49 fall
    // outside the accepted ranges and leave both unchanged. Pad lines count only after a [Pad]
    // header and until the next header. Under [Controls], "Map = Back" is a key line, and the key
    // table must stay the default. South is refused as Enter's button; binding Back to Forward
    // takes it from Map, and W is no pad name, so Forward keeps the D-pad up.
    const Case cases[] = {
        {"[Pad]\nLookSpeed = 240\nDeadZone = 150\n", 240, 150, ACTION_MAP, KEY_PAD_BACK},
        {"[Pad]\nLookSpeed = 721\nDeadZone = 49\n", 180, 100, ACTION_MAP, KEY_PAD_BACK},   // beyond the ranges
        {"LookSpeed = 240\n", 180, 100, ACTION_MAP, KEY_PAD_BACK},                          // not in [Pad]
        {"[Pad]\nMap = north\n", 180, 100, ACTION_MAP, KEY_PAD_NORTH},                      // any case
        {"[Pad]\nMap = South\n", 180, 100, ACTION_MAP, KEY_PAD_BACK},                       // Enter's button
        {"[Pad]\nMap =\n", 180, 100, ACTION_MAP, NO_KEY},
        {"[Pad]\nForward = Back\n", 180, 100, ACTION_MAP, NO_KEY},                          // moved, not doubled
        {"[Controls]\nMap = Back\n", 180, 100, ACTION_MAP, KEY_PAD_BACK},
        {"[Pad]\nForward = W\n[View]\nFieldOfView = 90\n", 180, 100, ACTION_FORWARD, KEY_PAD_UP},
    };
    for (const Case& c : cases) {
        const Options o = Read(c.text);
        EXPECT_EQ(o.padLookSpeed, c.lookSpeed) << c.text;
        EXPECT_EQ(o.padDeadZone, c.deadZone) << c.text;
        EXPECT_EQ(o.bindings.padButtons[c.action], c.button) << c.text;
        // Pad lines must never change keyboard bindings, so the key table stays byte for byte the
        // default.
        EXPECT_TRUE(std::memcmp(o.bindings.keys, KeyBindings{}.keys, sizeof o.bindings.keys) == 0) << c.text;
    }
    EXPECT_EQ(Read("[Pad]\nForward = W\n[View]\nFieldOfView = 90\n").fieldOfView, 90u) << "[Pad] ends";

    Options look;
    look.padLookSpeed = 210;
    // One changed pad value writes the whole [Pad] section after [Sound], every action's button
    // included. Reload, which has no button, is written with an empty value.
    EXPECT_EQ(Written(look), std::string(DEFAULT_TEXT) +
                                 "[Pad]\r\nLookSpeed = 210\r\nInvertLook = 0\r\nDeadZone = 100\r\nForward = DPadUp\r\n"
                                 "Back = DPadDown\r\nTurnLeft = DPadLeft\r\nTurnRight = DPadRight\r\n"
                                 "StepLeft = LeftShoulder\r\nStepRight = RightShoulder\r\nMap = Back\r\nReload =\r\n");
}

TEST_F(OptionsFile, EverythingSetRoundTrips)
{
    // Every field differs from its default, including those written only when they differ, so the
    // file must hold them all for the read-back to match.
    Options set;
    set.mouseSensitivity = 0.35;
    set.invertMouse = true;
    BindKey(set.bindings, ACTION_FORWARD, 0, 'I');
    BindKey(set.bindings, ACTION_STEP_LEFT, 1, KEY_SHIFT);
    BindKey(set.bindings, ACTION_RELOAD, 0, KEY_F1 + 8);
    BindKey(set.bindings, ACTION_BACK, 0, NO_KEY);   // left without a key, its own keys bound nowhere
    BindKey(set.bindings, ACTION_BACK, 1, NO_KEY);
    set.fieldOfView = 90;
    set.keepAspect = true;
    set.vsync = true;
    set.frameLimit = 30;
    set.textSize = TEXT_NORMAL;
    set.volume = 30;
    set.goalBeacon = true;
    set.soundInBackground = true;
    set.padLookSpeed = 90;
    set.padInvertLook = true;
    set.padDeadZone = 130;
    BindPadButton(set.bindings, ACTION_RELOAD, KEY_PAD_RIGHT_STICK);
    BindPadButton(set.bindings, ACTION_FORWARD, KEY_PAD_LEFT_TRIGGER);
    // The name is a plain run of letters and one space, short enough for the name field.
    std::snprintf(set.name, sizeof set.name, "Ann Author");
    set.compass = true;
    BindKey(set.bindings, ACTION_MARKER, 0, 'N');
    EXPECT_NE(Written(set).find("[Player]\r\nName = Ann Author\r\n"), std::string::npos);
    // The later lines only once they differ from their defaults.
    EXPECT_NE(Written(set).find("CompassShown = 1\r\n[Sound]"), std::string::npos);
    // Marker is written once it differs, after Reload at the end of [Controls] and before [View].
    EXPECT_NE(Written(set).find("Reload = F9\r\nMarker = N\r\n[View]"), std::string::npos);
    // Reading the written text must give back every field set above, bindings and pad buttons
    // included.
    EXPECT_TRUE(SameOptions(Read(Written(set)), set));
    // A name a replay cannot carry is no name.
    EXPECT_STREQ(Read("Name = " + std::string(64, 'x') + "\n").name, "");
    // A tab also rejects the name, which is left empty rather than cut short.
    EXPECT_STREQ(Read("Name = a\tb\n").name, "");
}

TEST(TextSize, PixelHeightsForEachChoiceAndWindow)
{
    // With FollowWindow the height is the window's client height divided by 40, rounded and held
    // between 6 and 200. So 480 gives 12 and 500 gives 12.5, rounded to 13. 100 gives 2.5, raised
    // to 6, and 32767 gives about 819, cut to 200. Normal is 12 and Large 24 at any height, and a
    // height of zero or less gives 12.
    const struct {
        TextSize size;
        int32_t clientHeight;
        int32_t pixels;
    } cases[] = {
        {TEXT_NORMAL, 480, 12},        {TEXT_NORMAL, 2160, 12},       // normal never follows the window
        {TEXT_LARGE, 480, 24},         {TEXT_LARGE, 100, 24},
        {TEXT_FOLLOW_WINDOW, 480, 12}, {TEXT_FOLLOW_WINDOW, 960, 24}, {TEXT_FOLLOW_WINDOW, 2160, 54},
        {TEXT_FOLLOW_WINDOW, 500, 13},                                // rounded to the nearest pixel
        {TEXT_FOLLOW_WINDOW, 100, 6},                                 // never too small to read
        {TEXT_FOLLOW_WINDOW, 32767, 200},                             // nor beyond any window
        {TEXT_FOLLOW_WINDOW, 0, 12},   {TEXT_FOLLOW_WINDOW, -5, 12},  // minimised: as it was
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextPixelHeight(c.size, c.clientHeight), c.pixels) << c.size << " at " << c.clientHeight;
}

}  // namespace
