#include "app/pad_poll.h"

#include "app/trace.h"
#include "game/game_state.h"
#include "platform/platform.h"

void PollPadForFrame(Game& game, uint32_t nowMs)
{
    PadState state;
    PollPad(nowMs, state);
    char note[256];
    while (TakePadNote(note, sizeof note)) Trace("pad %s", note);
    FollowPad(game, state, nowMs);
    if (!TraceOpen()) return;
    // A report of a pad that "does nothing" shows which buttons it gave.
    for (unsigned code = 0; code < KEY_CODES; ++code) {
        const char* name = PadButtonName(code);
        if (name && PressedFromUp(game.keys, code)) Trace("pad press=%s", name);
    }
}
