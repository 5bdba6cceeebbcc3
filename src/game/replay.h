// A run kept as what each of its ticks was given: the movement held and the
// mouse's travel. Ticks advance the game in fixed steps, so the same inputs
// from the same start walk the same way, at any frame rate. A labyrinth's
// best run is kept as "Replays/HASH.qrp" beside the records.
//
// The file: "QRP1", the picture's content hash (8 bytes), Speedlimit and the
// tick count (4 bytes each, little-endian), then runs of equal ticks — a
// varint count, a byte of movement bits (bit 7: the sensitivity changed, its
// 8-byte double follows), the mouse's x and y travel as zigzag varints — and
// last a 4-byte FNV-1a of everything before it.
//
// "QRP2" is the same with two things a "QRP1" cannot say. After the tick
// count, the runner's name: a byte of its length (0 for none), then its
// bytes. And a pad: bit 6 of a run's movement byte says a pad's sticks follow
// the mouse's travel, as a byte (bit 0: the look's degrees a tick changed,
// its 8-byte double follows) and walk, strafe, look right and look down as
// zigzag varints. A run with neither is written as "QRP1", so older games
// read it as they always did; both are read.
//
// "QRP3" is "QRP2" with markers: each run's movement byte is followed by a
// byte of further flags (bit 0: each of its ticks drops or takes a marker).
// Only a run that drops one is written so; the others keep their forms.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/movement.h"
#include "labyrinth/text_lines.h"

const char REPLAY_FOLDER[] = "Replays";
const uint32_t MAX_REPLAY_TICKS = 10000000;   // over a day at the fastest Speedlimit

struct Replay {
    uint64_t labyrinthHash = 0;
    uint32_t speedLimitMs = 0;
    std::vector<TickInput> ticks;
    char runner[RUNNER_NAME_SIZE] = {};   // who ran it (Options.ini's Name); "" unnamed
};

enum class ReplayRefusal : uint8_t {
    NONE,
    CANNOT_OPEN,
    NOT_A_REPLAY,   // no "QRP1", "QRP2" or "QRP3" at its start
    DAMAGED,        // cut short, a run beyond the count, a bad checksum or value
    OTHER_PICTURE,  // made in a labyrinth of other content
    TOO_LONG,       // whole, but its ticks do not fit in the memory there is
};
const char* ReplayRefusalText(ReplayRefusal refusal);

// An unnamed run as "QRP1", byte for byte as before names; a named one as
// "QRP2"; one with markers as "QRP3".
void EncodeReplay(const Replay& replay, std::vector<unsigned char>& bytes);
ReplayRefusal DecodeReplay(const unsigned char* data, size_t size, Replay& replay);
// Through a temporary file and a rename; any old file stays whole when it cannot.
WriteRefusal WriteReplay(const char* path, const Replay& replay);
// The replay kept as its labyrinth's best run, in `folder` ("Replays", or the
// installed game's), as HASH.qrp; the folder made when it is not there yet.
WriteRefusal KeepBestRun(const char* folder, const Replay& replay);
ReplayRefusal ReadReplay(const char* path, Replay& replay);
// "Replays/0123456789abcdef.qrp" in the platform's spelling, or the same in
// another folder of replays.
void ReplayPath(uint64_t labyrinthHash, char* path, size_t size, const char* folder = REPLAY_FOLDER);
// The kept best run, in `folder`, of the labyrinth whose content has `hash`;
// false without one.
bool ReadBestRun(const char* folder, uint64_t hash, Replay& replay);
