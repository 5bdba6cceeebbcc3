// What the map may show: the cells the player has walked through, and the
// goal cells seen along a straight open line from one of them. Cleared when
// a labyrinth starts; the map itself is off until the player asks for it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "labyrinth/labyrinth.h"

// 64 x 64 cells of the map, one bit each for walked and for a goal seen;
// word r holds the tile's row r.
const int32_t MAP_TILE_CELLS = 64;
struct MapTile {
    uint64_t walked[MAP_TILE_CELLS] = {};
    uint64_t goalsSeen[MAP_TILE_CELLS] = {};
};

struct WalkedMap {
    bool mapShown = false;
    // A tile is made where a bit is first set: a run keeps the few it comes
    // near, 32 KiB of slots for a 4096 x 4096 labyrinth rather than 4 MiB of
    // bits. Row by row, tilesAcross to a row.
    std::vector<std::unique_ptr<MapTile>> tiles;
    int32_t tilesAcross = 0;
    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
    int64_t lastCell = -1;
};

// Forgets everything and sizes the sets to the labyrinth's grid; with no
// memory for them the map simply stays empty.
void ResetWalkedMap(WalkedMap& map, const Labyrinth& labyrinth);
// Notes the cell under the player (called each tick; cheap when it has not changed).
void NoteWalkedCell(WalkedMap& map, const Labyrinth& labyrinth, int32_t row, int32_t column);
// A grid replaced without a reset (another size) shows nothing rather than
// being read with the old one's measures.
bool WasWalked(const WalkedMap& map, const Labyrinth& labyrinth, int32_t row, int32_t column);
bool GoalSeen(const WalkedMap& map, const Labyrinth& labyrinth, int32_t row, int32_t column);
