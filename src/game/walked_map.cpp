/*
 * Records which cells the player walked and which goal cells were seen from them, one bit per
 * cell, in 64 x 64 tiles made only when a bit is first set. NoteWalkedCell marks the cell under
 * the player; the first time it does so, it looks along the four axes up to the nearest wall and
 * marks the goals it passes. WasWalked and GoalSeen read the bits back. ResetWalkedMap must run
 * for each labyrinth first, because it sizes the tile slots to the grid. Every entry point checks
 * the cell against both the map's size and the labyrinth's, so a grid of another size reads as
 * empty.
 */
#include "game/walked_map.h"

#include <cstddef>
#include <new>

static bool Inside(const WalkedMap& map, const Labyrinth& labyrinth, int32_t row, int32_t column)
{
    // Comparing the sizes keeps a map sized for another grid from being indexed with this grid's
    // coordinates.
    return row >= 0 && column >= 0 && row < map.mapHeight && column < map.mapWidth && labyrinth.grid.cells &&
           map.mapWidth == labyrinth.grid.width && map.mapHeight == labyrinth.grid.height;
}

static size_t CellNumber(const WalkedMap& map, int32_t row, int32_t column)
{
    // The row-major cell number serves only to tell the last noted cell from a new one. For
    // example, row 2, column 5 in a width of 10 gives 25.
    return size_t(row) * size_t(map.mapWidth) + size_t(column);
}

enum MapBits { WALKED, GOALS_SEEN };

// As pointers: a conditional between the two arrays themselves was taken by
// one compiler, unoptimised, for a copy of the array.
static const uint64_t* Bits(const MapTile& tile, MapBits which)
{
    return which == WALKED ? &tile.walked[0] : &tile.goalsSeen[0];
}

static uint64_t* Bits(MapTile& tile, MapBits which)
{
    return which == WALKED ? &tile.walked[0] : &tile.goalsSeen[0];
}

// Row and column inside the map.
static bool Test(const WalkedMap& map, MapBits which, int32_t row, int32_t column)
{
    // The slot is (row / 64) rows of tilesAcross plus column / 64; inside the tile, the word is
    // row % 64 and the bit is column % 64. For example, row 70, column 130 with tilesAcross 3
    // gives slot 5, word 6, bit 2. A tile never made has no bits set.
    const MapTile* tile = map.tiles[size_t(row / MAP_TILE_CELLS) * size_t(map.tilesAcross) + size_t(column / MAP_TILE_CELLS)].get();
    if (!tile) return false;
    const uint64_t word = Bits(*tile, which)[row % MAP_TILE_CELLS];
    return (word >> (column % MAP_TILE_CELLS) & 1u) != 0;
}

// Without the memory for a new tile the cell stays off the map.
static void Set(WalkedMap& map, MapBits which, int32_t row, int32_t column)
{
    std::unique_ptr<MapTile>& tile =
        map.tiles[size_t(row / MAP_TILE_CELLS) * size_t(map.tilesAcross) + size_t(column / MAP_TILE_CELLS)];
    // The nothrow form of new leaves the slot null on a failed allocation instead of throwing, and
    // the next line then gives up on the bit.
    if (!tile) tile.reset(new (std::nothrow) MapTile);
    if (!tile) return;
    Bits(*tile, which)[row % MAP_TILE_CELLS] |= uint64_t(1) << (column % MAP_TILE_CELLS);
}

void ResetWalkedMap(WalkedMap& map, const Labyrinth& labyrinth)
{
    // Everything is cleared first, so that with no cells or no memory the map has zero size and
    // Inside refuses every cell.
    map.tiles.clear();
    map.tilesAcross = 0;
    map.mapWidth = map.mapHeight = 0;
    map.lastCell = -1;
    if (!HasCells(labyrinth)) return;
    // The count is rounded up, so a width of 100 needs 2 tiles across.
    const int32_t across = (labyrinth.grid.width + MAP_TILE_CELLS - 1) / MAP_TILE_CELLS;
    const int32_t down = (labyrinth.grid.height + MAP_TILE_CELLS - 1) / MAP_TILE_CELLS;
    try {
        // Only null slots are made here; a bad_alloc leaves the map empty, and the measures below
        // stay zero.
        map.tiles.resize(size_t(across) * size_t(down));
    } catch (const std::bad_alloc&) {
        map.tiles.clear();
        return;
    }
    map.tilesAcross = across;
    map.mapWidth = labyrinth.grid.width;
    map.mapHeight = labyrinth.grid.height;
}

// Along one axis from the walked cell, over open cells, up to the first wall.
static void LookAlong(WalkedMap& map, const Labyrinth& labyrinth, int32_t row, int32_t column, int32_t rowStep,
                      int32_t columnStep)
{
    for (;;) {
        row += rowStep;
        column += columnStep;
        if (!Inside(map, labyrinth, row, column)) return;
        const CellKind kind = KindAt(labyrinth, row, column);
        if (kind == CELL_WALL) return;
        if (kind == CELL_GOAL) Set(map, GOALS_SEEN, row, column);
    }
}

void NoteWalkedCell(WalkedMap& map, const Labyrinth& labyrinth, int32_t row, int32_t column)
{
    if (!Inside(map, labyrinth, row, column) || map.tiles.empty()) return;
    const size_t cell = CellNumber(map, row, column);
    // A repeat of the last cell returns at once, which keeps the per-tick call cheap while the
    // player stays within one cell.
    if (int64_t(cell) == map.lastCell) return;
    map.lastCell = int64_t(cell);
    // A cell walked before has already had its four lines looked along, so going on would set
    // nothing new.
    if (Test(map, WALKED, row, column)) return;
    Set(map, WALKED, row, column);
    if (KindAt(labyrinth, row, column) == CELL_GOAL) Set(map, GOALS_SEEN, row, column);
    // Goals in a straight open line from this cell, in any of the four directions, are marked as
    // seen; each look stops at a wall or the grid's edge.
    LookAlong(map, labyrinth, row, column, -1, 0);
    LookAlong(map, labyrinth, row, column, 1, 0);
    LookAlong(map, labyrinth, row, column, 0, -1);
    LookAlong(map, labyrinth, row, column, 0, 1);
}

bool WasWalked(const WalkedMap& map, const Labyrinth& labyrinth, int32_t row, int32_t column)
{
    return Inside(map, labyrinth, row, column) && !map.tiles.empty() && Test(map, WALKED, row, column);
}

bool GoalSeen(const WalkedMap& map, const Labyrinth& labyrinth, int32_t row, int32_t column)
{
    return Inside(map, labyrinth, row, column) && !map.tiles.empty() && Test(map, GOALS_SEEN, row, column);
}
