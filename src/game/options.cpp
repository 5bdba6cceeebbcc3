#include "game/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "labyrinth/text_lines.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace {

struct NamedKey {
    unsigned code;
    const char* name;
};

// Beyond letters, digits and F2 to F9, which are named by rule. F10 goes to
// the window menu on Windows, so it never reaches the game as a key.
const NamedKey NAMED_KEYS[] = {
    {KEY_UP, "Up"},         {KEY_DOWN, "Down"},     {KEY_LEFT, "Left"},     {KEY_RIGHT, "Right"},
    {KEY_SPACE, "Space"},   {KEY_TAB, "Tab"},       {KEY_BACK, "Backspace"}, {KEY_SHIFT, "Shift"},
    {KEY_CONTROL, "Ctrl"},  {KEY_INSERT, "Insert"}, {KEY_DELETE, "Delete"}, {KEY_HOME, "Home"},
    {KEY_END, "End"},       {KEY_PRIOR, "PageUp"},  {KEY_NEXT, "PageDown"},
};

const char* const ACTION_NAMES[ACTION_COUNT] = {"Forward",   "Back",     "TurnLeft", "TurnRight",
                                                "StepLeft",  "StepRight", "Map",     "Reload",
                                                "Marker",    "Compass"};
// Actions that came later: their lines are written only once they differ
// from their defaults, so a file written before them stays as it was.
const unsigned FIRST_LATER_ACTION = ACTION_MARKER;

const char* const TEXT_SIZE_NAMES[] = {"Normal", "Large", "FollowWindow"};

// Every pad button; the first ones are Enter and Escape wherever the pad is
// used, and are never bound.
const NamedKey PAD_BUTTON_NAMES[] = {
    {KEY_PAD_SOUTH, "South"},         {KEY_PAD_EAST, "East"},           {KEY_PAD_START, "Start"},
    {KEY_PAD_WEST, "West"},           {KEY_PAD_NORTH, "North"},         {KEY_PAD_LEFT_SHOULDER, "LeftShoulder"},
    {KEY_PAD_RIGHT_SHOULDER, "RightShoulder"}, {KEY_PAD_LEFT_TRIGGER, "LeftTrigger"},
    {KEY_PAD_RIGHT_TRIGGER, "RightTrigger"},   {KEY_PAD_UP, "DPadUp"},  {KEY_PAD_DOWN, "DPadDown"},
    {KEY_PAD_LEFT, "DPadLeft"},       {KEY_PAD_RIGHT, "DPadRight"},     {KEY_PAD_BACK, "Back"},
    {KEY_PAD_LEFT_STICK, "LeftStick"}, {KEY_PAD_RIGHT_STICK, "RightStick"},
};
const unsigned UNBINDABLE_PAD_BUTTONS = 3;

// "Key = value": the key at the line's start, blanks around '=' optional;
// `value` runs to the line's end without its break and trailing blanks.
bool SplitLine(const char* line, const char* key, char (&value)[TEXT_LINE_SIZE])
{
    const size_t keyLength = std::strlen(key);
    if (std::strncmp(line, key, keyLength) != 0) return false;
    const char* p = line + keyLength;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != '=') return false;
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    size_t length = std::strlen(p);
    while (length > 0 && (p[length - 1] == '\n' || p[length - 1] == '\r' || p[length - 1] == ' ' ||
                          p[length - 1] == '\t'))
        --length;
    std::memcpy(value, p, length);
    value[length] = '\0';
    return true;
}

bool ParseWhole(const char* text, double& number)
{
    if (*text == '\0') return false;
    char* end = nullptr;
    number = std::strtod(text, &end);
    return *end == '\0' && number == number;   // not NaN
}

bool ParseBounded(const char* text, double low, double high, double& number)
{
    return ParseWhole(text, number) && number >= low && number <= high;
}

bool ParseFlag(const char* text, bool& flag)
{
    if (std::strcmp(text, "0") == 0 || std::strcmp(text, "1") == 0) {
        flag = text[0] == '1';
        return true;
    }
    return false;
}

// One or two key names; the line counts only when every name is known. No
// name at all is an action the player left without a key, as it is written.
bool ParseKeys(char* text, unsigned (&codes)[KEYS_PER_ACTION])
{
    for (unsigned& code : codes) code = NO_KEY;
    unsigned found = 0;
    for (char* name = std::strtok(text, " \t"); name; name = std::strtok(nullptr, " \t")) {
        if (found == KEYS_PER_ACTION) return false;
        const unsigned code = KeyOfName(name);
        if (code == NO_KEY) return false;
        codes[found++] = code;
    }
    return true;
}

// What a replay can carry: up to 63 bytes, none of them a control character.
bool IsRunnerName(const char* value)
{
    const size_t length = std::strlen(value);
    for (size_t k = 0; k < length; ++k)
        if ((unsigned char)value[k] < 0x20 || value[k] == 0x7F) return false;
    return length < RUNNER_NAME_SIZE;
}

void ApplyOptionsLine(Options& o, const char* line)
{
    char value[TEXT_LINE_SIZE];
    double number = 0.0;
    if (SplitLine(line, "MouseSensitivity", value) &&
        ParseBounded(value, MIN_MOUSE_SENSITIVITY, MAX_MOUSE_SENSITIVITY, number))
        o.mouseSensitivity = number;
    if (SplitLine(line, "InvertMouse", value)) ParseFlag(value, o.invertMouse);
    if (SplitLine(line, "FieldOfView", value) &&
        ParseBounded(value, MIN_FIELD_OF_VIEW, MAX_FIELD_OF_VIEW, number) && number == double(uint32_t(number)))
        o.fieldOfView = uint32_t(number);
    if (SplitLine(line, "KeepAspect", value)) ParseFlag(value, o.keepAspect);
    if (SplitLine(line, "VSync", value)) ParseFlag(value, o.vsync);
    if (SplitLine(line, "Ghost", value)) ParseFlag(value, o.ghost);
    if (SplitLine(line, "CompassShown", value)) ParseFlag(value, o.compass);
    // The range first: a number beyond uint32_t has no integer to compare with.
    if (SplitLine(line, "FrameLimit", value) && ParseWhole(value, number) &&
        (number == 0.0 || (number >= MIN_FRAME_LIMIT && number <= MAX_FRAME_LIMIT)) &&
        number == double(uint32_t(number)))
        o.frameLimit = uint32_t(number);
    if (SplitLine(line, "Volume", value) && ParseBounded(value, 0, MAX_SOUND_VOLUME, number) &&
        number == double(uint32_t(number)))
        o.volume = uint32_t(number);
    if (SplitLine(line, "GoalBeacon", value)) ParseFlag(value, o.goalBeacon);
    if (SplitLine(line, "SoundInBackground", value)) ParseFlag(value, o.soundInBackground);
    if (SplitLine(line, "Name", value) && IsRunnerName(value)) std::memcpy(o.name, value, std::strlen(value) + 1);
    if (SplitLine(line, "ShowTimer", value)) ParseFlag(value, o.showTimer);
    if (SplitLine(line, "TextSize", value)) {
        for (unsigned k = 0; k < sizeof TEXT_SIZE_NAMES / sizeof TEXT_SIZE_NAMES[0]; ++k)
            if (std::strcmp(value, TEXT_SIZE_NAMES[k]) == 0) o.textSize = TextSize(k);
    }
    for (unsigned action = 0; action < ACTION_COUNT; ++action) {
        unsigned codes[KEYS_PER_ACTION] = {};
        // "Map" must not take the line of a longer key that starts with it.
        if (!SplitLine(line, ACTION_NAMES[action], value) || !ParseKeys(value, codes)) continue;
        for (unsigned slot = 0; slot < KEYS_PER_ACTION; ++slot) BindKey(o.bindings, Action(action), slot, codes[slot]);
    }
}

bool ParseWholeBounded(const char* text, uint32_t low, uint32_t high, uint32_t& value)
{
    double number = 0.0;
    if (!ParseBounded(text, low, high, number) || number != double(uint32_t(number))) return false;
    value = uint32_t(number);
    return true;
}

// The lines of the [Pad] section: its own values, and a button (or none) for
// each action by the action's name.
void ApplyPadLine(Options& o, const char* line)
{
    char value[TEXT_LINE_SIZE];
    if (SplitLine(line, "LookSpeed", value)) ParseWholeBounded(value, MIN_PAD_LOOK_SPEED, MAX_PAD_LOOK_SPEED, o.padLookSpeed);
    if (SplitLine(line, "InvertLook", value)) ParseFlag(value, o.padInvertLook);
    if (SplitLine(line, "DeadZone", value)) ParseWholeBounded(value, MIN_PAD_DEAD_ZONE, MAX_PAD_DEAD_ZONE, o.padDeadZone);
    for (unsigned action = 0; action < ACTION_COUNT; ++action) {
        if (!SplitLine(line, ACTION_NAMES[action], value)) continue;
        unsigned code = NO_KEY;
        for (const NamedKey& button : PAD_BUTTON_NAMES)
            if (strcasecmp(value, button.name) == 0) code = button.code;
        if (value[0] == '\0' || IsBindablePadButton(code)) BindPadButton(o.bindings, Action(action), code);
    }
}

bool PadOptionsDiffer(const Options& a, const Options& b)
{
    return a.padLookSpeed != b.padLookSpeed || a.padInvertLook != b.padInvertLook || a.padDeadZone != b.padDeadZone ||
           std::memcmp(a.bindings.padButtons, b.bindings.padButtons, sizeof a.bindings.padButtons) != 0;
}

bool WriteOptionsText(FILE* file, const void* context)
{
    const Options& o = *static_cast<const Options*>(context);
    std::fprintf(file, "[Controls]\r\nMouseSensitivity = %g\r\nInvertMouse = %d\r\n", o.mouseSensitivity,
                 int(o.invertMouse));
    const KeyBindings defaults;
    for (unsigned action = 0; action < ACTION_COUNT; ++action) {
        if (action >= FIRST_LATER_ACTION &&
            std::memcmp(o.bindings.keys[action], defaults.keys[action], sizeof defaults.keys[action]) == 0)
            continue;
        std::fprintf(file, "%s =", ACTION_NAMES[action]);
        for (unsigned code : o.bindings.keys[action]) {
            if (code != NO_KEY && KeyName(code)) std::fprintf(file, " %s", KeyName(code));
        }
        std::fprintf(file, "\r\n");
    }
    std::fprintf(file, "[View]\r\nFieldOfView = %u\r\nKeepAspect = %d\r\nVSync = %d\r\nFrameLimit = %u\r\nTextSize = %s\r\nGhost = %d\r\n",
                 unsigned(o.fieldOfView), int(o.keepAspect), int(o.vsync), unsigned(o.frameLimit),
                 TEXT_SIZE_NAMES[o.textSize], int(o.ghost));
    std::fprintf(file, "ShowTimer = %d\r\n", int(o.showTimer));
    if (o.compass) std::fprintf(file, "CompassShown = 1\r\n");
    std::fprintf(file, "[Sound]\r\nVolume = %u\r\nGoalBeacon = %d\r\nSoundInBackground = %d\r\n", unsigned(o.volume),
                 int(o.goalBeacon), int(o.soundInBackground));
    // A player without a pad keeps the file as it always was.
    if (PadOptionsDiffer(o, Options{})) {
        std::fprintf(file, "[Pad]\r\nLookSpeed = %u\r\nInvertLook = %d\r\nDeadZone = %u\r\n", unsigned(o.padLookSpeed),
                     int(o.padInvertLook), unsigned(o.padDeadZone));
        for (unsigned action = 0; action < ACTION_COUNT; ++action) {
            if (action >= FIRST_LATER_ACTION && o.bindings.padButtons[action] == defaults.padButtons[action]) continue;
            const char* name = PadButtonName(o.bindings.padButtons[action]);
            std::fprintf(file, "%s =%s%s\r\n", ACTION_NAMES[action], name ? " " : "", name ? name : "");
        }
    }
    // A section of its own, only once there is a name: a file without one stays as it was.
    if (o.name[0] != '\0') std::fprintf(file, "[Player]\r\nName = %s\r\n", o.name);
    return std::ferror(file) == 0;
}

}  // namespace

const char* KeyName(unsigned code)
{
    static char names[KEY_CODES][4];
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) {
        names[code][0] = char(code);
        return names[code];
    }
    if (code > KEY_F1 && code <= KEY_F9) {
        std::snprintf(names[code], sizeof names[code], "F%u", code - KEY_F1 + 1);
        return names[code];
    }
    for (const NamedKey& key : NAMED_KEYS) {
        if (key.code == code) return key.name;
    }
    return nullptr;
}

unsigned KeyOfName(const char* name)
{
    if (!name) return NO_KEY;
    for (unsigned code = 1; code < KEY_CODES; ++code) {
        const char* known = KeyName(code);
        // A hand-edited file may say "w" or "pageup".
        if (known && strcasecmp(known, name) == 0) return code;
    }
    return NO_KEY;
}

void BindKey(KeyBindings& bindings, Action action, unsigned slot, unsigned code)
{
    if (action >= ACTION_COUNT || slot >= KEYS_PER_ACTION) return;
    if (code != NO_KEY) {
        for (auto& keys : bindings.keys)
            for (unsigned& bound : keys)
                if (bound == code) bound = NO_KEY;
    }
    bindings.keys[action][slot] = code;
}

const char* PadButtonName(unsigned code)
{
    for (const NamedKey& button : PAD_BUTTON_NAMES)
        if (button.code == code) return button.name;
    return nullptr;
}

bool IsBindablePadButton(unsigned code)
{
    for (unsigned k = UNBINDABLE_PAD_BUTTONS; k < sizeof PAD_BUTTON_NAMES / sizeof PAD_BUTTON_NAMES[0]; ++k)
        if (PAD_BUTTON_NAMES[k].code == code) return true;
    return false;
}

void BindPadButton(KeyBindings& bindings, Action action, unsigned code)
{
    if (action >= ACTION_COUNT) return;
    if (code != NO_KEY) {
        for (unsigned& bound : bindings.padButtons)
            if (bound == code) bound = NO_KEY;
    }
    bindings.padButtons[action] = code;
}

// The [Pad] section names its buttons by the actions' names, as [Controls]
// names their keys: which section a line stands in says which it is.
void ReadOptions(Options& options, const char* path)
{
    FILE* file = PlatformOpenFile(path, "rb");
    if (!file) return;
    char line[TEXT_LINE_SIZE];
    bool inPad = false;
    while (ReadTextLine(file, line)) {
        if (line[0] == '[') inPad = std::strncmp(line, "[Pad]", 5) == 0;
        if (inPad)
            ApplyPadLine(options, line);
        else
            ApplyOptionsLine(options, line);
    }
    std::fclose(file);
}

WriteRefusal WriteOptions(const Options& options, const char* path)
{
    return ReplaceTextFile(path, WriteOptionsText, &options);
}

int32_t TextPixelHeight(TextSize size, int32_t clientHeight)
{
    // Below 6 pixels no glyph is readable; above 200 no row fits the window.
    const int64_t SMALLEST = 6, LARGEST = 200;
    if (size == TEXT_LARGE) return 2 * NORMAL_TEXT_HEIGHT;
    if (size != TEXT_FOLLOW_WINDOW || clientHeight <= 0) return NORMAL_TEXT_HEIGHT;   // minimised: as it was
    int64_t pixels = (int64_t(clientHeight) * NORMAL_TEXT_HEIGHT + 240) / 480;
    if (pixels < SMALLEST) pixels = SMALLEST;
    if (pixels > LARGEST) pixels = LARGEST;
    return int32_t(pixels);
}

bool SameOptions(const Options& a, const Options& b)
{
    return a.mouseSensitivity == b.mouseSensitivity && a.invertMouse == b.invertMouse &&
           std::memcmp(a.bindings.keys, b.bindings.keys, sizeof a.bindings.keys) == 0 &&
           a.fieldOfView == b.fieldOfView && a.keepAspect == b.keepAspect && a.vsync == b.vsync &&
           a.frameLimit == b.frameLimit && a.textSize == b.textSize && a.ghost == b.ghost && a.compass == b.compass &&
           a.volume == b.volume && a.goalBeacon == b.goalBeacon && a.soundInBackground == b.soundInBackground &&
           a.showTimer == b.showTimer && !PadOptionsDiffer(a, b) && std::strcmp(a.name, b.name) == 0;
}

WriteRefusal KeepOptions(const Options& options, Options& asRead, const char* path)
{
    if (SameOptions(options, asRead)) return WriteRefusal::NONE;
    Options beside = options;
    beside.ghost = asRead.ghost;
    long long size = 0, modified = 0;
    WriteRefusal refusal = WriteRefusal::NONE;
    if (!SameOptions(beside, asRead) || PlatformFileStamp(path, size, modified)) refusal = WriteOptions(options, path);
    asRead = options;
    return refusal;
}
