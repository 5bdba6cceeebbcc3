// What a player sets for themselves, kept in "Options.ini" beside the
// settings file: the look's sensitivity, the keys, the picture, the sound.
// A missing file, or a line that is damaged or out of range, leaves the value
// the game always had, so without the file the game plays exactly as it did
// in its standard 640 x 480 window; only the text grows in a larger one.
#pragma once
#include <cstdint>

#include "game/controls.h"
#include "labyrinth/text_lines.h"

enum TextSize { TEXT_NORMAL, TEXT_LARGE, TEXT_FOLLOW_WINDOW };

const double MIN_MOUSE_SENSITIVITY = 0.05;   // degrees per pixel
const double MAX_MOUSE_SENSITIVITY = 0.50;
const uint32_t MIN_FIELD_OF_VIEW = 30;       // vertical, degrees
const uint32_t MAX_FIELD_OF_VIEW = 110;
const uint32_t MIN_FRAME_LIMIT = 10;         // frames a second; 0 is no limit
const uint32_t MAX_FRAME_LIMIT = 1000;
const uint32_t MAX_SOUND_VOLUME = 100;
const uint32_t MIN_PAD_LOOK_SPEED = 30;      // degrees a second at full push
const uint32_t MAX_PAD_LOOK_SPEED = 720;
const uint32_t MIN_PAD_DEAD_ZONE = 50;       // percent of the sticks' standard dead zones
const uint32_t MAX_PAD_DEAD_ZONE = 200;
const unsigned RUNNER_NAME_SIZE = 64;        // bytes, NUL included

struct Options {
    double mouseSensitivity = 0.15;
    bool invertMouse = false;        // the vertical axis: moving the mouse up looks down
    KeyBindings bindings;
    uint32_t fieldOfView = 45;
    bool keepAspect = false;         // false: the 4:3 picture stretched over the window
    bool vsync = false;
    uint32_t frameLimit = 0;
    // Follow window is the normal text at 640 x 480 and grows with the window.
    TextSize textSize = TEXT_FOLLOW_WINDOW;
    bool ghost = false;              // G in play: the best run shown beside this one
    bool compass = false;            // C in play: the heading in a corner; written only when on
    uint32_t volume = 80;            // 0 to MAX_SOUND_VOLUME; 0 is silence
    bool goalBeacon = false;         // a ping from the goal's side every second of play
    bool soundInBackground = false;  // false: silent while another window has the focus
    // The pad's, in a [Pad] section written only once one of them differs
    // from these; its buttons are the bindings' padButtons.
    uint32_t padLookSpeed = 180;     // the right stick pushed fully, in degrees a second
    bool padInvertLook = false;      // the right stick pushed up looks down
    uint32_t padDeadZone = 100;      // percent of XInput's documented zones
    char name[RUNNER_NAME_SIZE] = {};  // the runner named in the replays of this player's runs; "" none
    bool showTimer = false;          // the run's time over the scene, as the solved screen will tell it
};

void ReadOptions(Options& options, const char* path);
// Through the one atomic writer; the old file stays whole when it cannot.
WriteRefusal WriteOptions(const Options& options, const char* path);
bool SameOptions(const Options& a, const Options& b);
// Writes the options once they differ from `asRead` (the file as read, or as
// last written), so a hand-edited file keeps its own spelling until a value
// changes. The ghost's G alone is kept only where the player already has the
// file: a key pressed in play does not make one. NONE when nothing needed
// writing.
WriteRefusal KeepOptions(const Options& options, Options& asRead, const char* path);

const int32_t NORMAL_TEXT_HEIGHT = 12;   // pixels, the overlay's text as it always was
// The overlay text's height in pixels for a client area `clientHeight` high:
// "Follow window" keeps the normal text's share of a 480-line window.
int32_t TextPixelHeight(TextSize size, int32_t clientHeight);

// The names keys have in the file ("Up", "W", "F5"); null for a key that
// cannot be bound (Enter, Escape and F12 keep their meaning, F1 shows the
// keys, F11 switches full screen).
const char* KeyName(unsigned code);
unsigned KeyOfName(const char* name);   // NO_KEY for a name no bindable key has
// Gives `action` the key in place `slot`, taking it from any action that had it.
void BindKey(KeyBindings& bindings, Action action, unsigned slot, unsigned code);

// The names pad buttons have in the file and on the key page ("South",
// "DPadUp"), or null for a code that is no pad button. South, East and Start
// cannot be bound: they are Enter and Escape everywhere.
const char* PadButtonName(unsigned code);
bool IsBindablePadButton(unsigned code);
// Gives `action` the pad button `code` (NO_KEY: none), taking it from any action that had it.
void BindPadButton(KeyBindings& bindings, Action action, unsigned code);
