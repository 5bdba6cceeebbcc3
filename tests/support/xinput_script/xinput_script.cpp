// A stand-in xinput1_4.dll for the end-to-end tests, never shipped: pad 0
// takes its states from the script file that QUORVEL_PAD_SCRIPT names, one
// line a call, and keeps the last once the lines run out; the other three
// pads are never connected. The tests append lines while the game plays and
// put this file beside a copy of the game, where Windows looks first; Wine
// loads it before its own with WINEDLLOVERRIDES=xinput1_4=n,b.
//
// A line is "none" (no pad) or "BUTTONS LX LY RX RY LT RT": XInput's button
// bits, sticks and triggers, numbers as C writes them (0x1000 is A).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <xinput.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

XINPUT_STATE current = {};
bool connected = false;
long offset = 0;   // where the next line of the script starts

// The next whole line; a line still being written waits for the next call.
bool NextLine(char* line, int size)
{
    const char* path = std::getenv("QUORVEL_PAD_SCRIPT");
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return false;
    const bool whole = std::fseek(file, offset, SEEK_SET) == 0 && std::fgets(line, size, file) &&
                       std::strchr(line, '\n') != nullptr;
    if (whole) offset = std::ftell(file);
    std::fclose(file);
    return whole;
}

void TakeLine(const char* line)
{
    long v[7] = {};
    connected = std::sscanf(line, "%li %li %li %li %li %li %li", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) == 7;
    if (!connected) return;
    current.dwPacketNumber += 1;
    current.Gamepad.wButtons = WORD(v[0]);
    current.Gamepad.sThumbLX = SHORT(v[1]);
    current.Gamepad.sThumbLY = SHORT(v[2]);
    current.Gamepad.sThumbRX = SHORT(v[3]);
    current.Gamepad.sThumbRY = SHORT(v[4]);
    current.Gamepad.bLeftTrigger = BYTE(v[5]);
    current.Gamepad.bRightTrigger = BYTE(v[6]);
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI XInputGetState(DWORD index, XINPUT_STATE* state)
{
    if (index != 0) return ERROR_DEVICE_NOT_CONNECTED;
    char line[256];
    if (NextLine(line, sizeof line)) TakeLine(line);
    if (!connected) return ERROR_DEVICE_NOT_CONNECTED;
    if (state) *state = current;
    return ERROR_SUCCESS;
}
