// The pad of the native tools and tests: none, unless a test hands in the
// state the next polls read and the notes they tell.
#include <cstdio>
#include <string>
#include <vector>

#include "null/null_platform.h"

namespace {

PadState fakePad;
std::vector<std::string> notes;

}  // namespace

void NullPadSet(const PadState& pad, const char* note)
{
    fakePad = pad;
    if (note) notes.push_back(note);
}

bool PollPad(uint32_t, PadState& pad)
{
    pad = fakePad.connected ? fakePad : PadState{};
    fakePad.tapped = 0;   // a tap is read once
    return pad.connected;
}

bool TakePadNote(char* text, size_t size)
{
    if (notes.empty()) return false;
    std::snprintf(text, size, "%s", notes.front().c_str());
    notes.erase(notes.begin());
    return true;
}

void ClosePad()
{
    fakePad = PadState{};
    notes.clear();
}
