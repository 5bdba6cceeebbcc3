// quorvel.exe's pad: XInput, loaded when first asked for (xinput1_4.dll of
// Windows 8 and later, else xinput9_1_0.dll of Vista and 7), so a system
// with neither still runs the game, without a pad. The first connected of
// the four pads XInput knows is read, once a frame.
#include "win32/win32_local.h"

#include <xinput.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

typedef DWORD(WINAPI* GetStateFunction)(DWORD, XINPUT_STATE*);

const char* const LIBRARIES[] = {"xinput1_4.dll", "xinput9_1_0.dll"};
// Asking XInput after a pad that is not there takes time: the four are
// asked once a second while none is connected, so a pad plugged in is
// found within 2 s.
const uint32_t SEARCH_EVERY_MS = 1000;
const unsigned MAX_NOTES = 4;
const size_t NOTE_SIZE = 96;

struct ButtonBit {
    WORD xinput;
    PadButton button;
};
const ButtonBit BUTTONS[] = {
    {XINPUT_GAMEPAD_A, PAD_SOUTH},
    {XINPUT_GAMEPAD_B, PAD_EAST},
    {XINPUT_GAMEPAD_X, PAD_WEST},
    {XINPUT_GAMEPAD_Y, PAD_NORTH},
    {XINPUT_GAMEPAD_LEFT_SHOULDER, PAD_LEFT_SHOULDER},
    {XINPUT_GAMEPAD_RIGHT_SHOULDER, PAD_RIGHT_SHOULDER},
    {XINPUT_GAMEPAD_BACK, PAD_BACK},
    {XINPUT_GAMEPAD_START, PAD_START},
    {XINPUT_GAMEPAD_LEFT_THUMB, PAD_LEFT_STICK},
    {XINPUT_GAMEPAD_RIGHT_THUMB, PAD_RIGHT_STICK},
    {XINPUT_GAMEPAD_DPAD_UP, PAD_DPAD_UP},
    {XINPUT_GAMEPAD_DPAD_DOWN, PAD_DPAD_DOWN},
    {XINPUT_GAMEPAD_DPAD_LEFT, PAD_DPAD_LEFT},
    {XINPUT_GAMEPAD_DPAD_RIGHT, PAD_DPAD_RIGHT},
};

struct XInputPad {
    bool loadTried = false;
    HMODULE library = nullptr;
    GetStateFunction getState = nullptr;
    const char* libraryName = "";
    int slot = -1;   // the user index of the pad read, -1 for none
    bool searched = false;
    uint32_t searchedMs = 0;
    char notes[MAX_NOTES][NOTE_SIZE] = {};
    unsigned noteCount = 0;
};
XInputPad xinput;

void Note(const char* what)
{
    if (xinput.noteCount == MAX_NOTES) return;
    std::snprintf(xinput.notes[xinput.noteCount++], NOTE_SIZE, "%s=slot%d library=%s", what, xinput.slot,
                  xinput.libraryName);
}

void LoadXInput()
{
    xinput.loadTried = true;
    for (const char* name : LIBRARIES) {
        HMODULE library = LoadLibraryA(name);
        if (!library) continue;
        const FARPROC address = GetProcAddress(library, "XInputGetState");
        if (!address) {
            FreeLibrary(library);
            continue;
        }
        xinput.library = library;
        xinput.getState = reinterpret_cast<GetStateFunction>(reinterpret_cast<void*>(address));
        xinput.libraryName = name;
        return;
    }
    std::snprintf(xinput.notes[xinput.noteCount++], NOTE_SIZE, "library=none");
}

void Fill(const XINPUT_GAMEPAD& gamepad, PadState& pad)
{
    pad = PadState{};
    pad.connected = true;
    for (const ButtonBit& bit : BUTTONS)
        if (gamepad.wButtons & bit.xinput) pad.buttons |= 1u << bit.button;
    pad.leftX = gamepad.sThumbLX;
    pad.leftY = gamepad.sThumbLY;
    pad.rightX = gamepad.sThumbRX;
    pad.rightY = gamepad.sThumbRY;
    pad.leftTrigger = gamepad.bLeftTrigger;
    pad.rightTrigger = gamepad.bRightTrigger;
}

bool Read(int slot, PadState& pad)
{
    XINPUT_STATE state = {};
    if (xinput.getState(DWORD(slot), &state) != ERROR_SUCCESS) return false;
    Fill(state.Gamepad, pad);
    return true;
}

}  // namespace

bool PollPad(uint32_t nowMs, PadState& pad)
{
    pad = PadState{};
    if (!xinput.loadTried) LoadXInput();
    if (!xinput.getState) return false;
    if (xinput.slot >= 0) {
        if (Read(xinput.slot, pad)) return true;
        Note("lost");
        xinput.slot = -1;
    }
    if (xinput.searched && nowMs - xinput.searchedMs < SEARCH_EVERY_MS) return false;
    xinput.searched = true;
    xinput.searchedMs = nowMs;
    for (int slot = 0; slot < XUSER_MAX_COUNT; ++slot) {
        if (!Read(slot, pad)) continue;
        xinput.slot = slot;
        Note("found");
        return true;
    }
    pad = PadState{};
    return false;
}

bool TakePadNote(char* text, size_t size)
{
    if (xinput.noteCount == 0) return false;
    std::snprintf(text, size, "%s", xinput.notes[0]);
    xinput.noteCount -= 1;
    for (unsigned k = 0; k < xinput.noteCount; ++k) std::memcpy(xinput.notes[k], xinput.notes[k + 1], NOTE_SIZE);
    return true;
}

void ClosePad()
{
    if (xinput.library) FreeLibrary(xinput.library);
    xinput = XInputPad{};
}
