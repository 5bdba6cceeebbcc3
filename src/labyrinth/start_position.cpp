#include <cstring>

#include "labyrinth/labyrinth.h"

// The last cell of [begin, end) whose palette row is `row`, or SIZE_MAX:
// eight cells a step, so the scan of a large labyrinth from its end to a start
// near its top takes a few milliseconds.
static size_t LastCellOfRow(const unsigned char* cells, size_t begin, size_t end, unsigned char row)
{
    const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    size_t k = end;
    while (k > begin && (k - begin) % 8 != 0) {
        if (cells[--k] == row) return k;
    }
    for (; k > begin; k -= 8) {
        uint64_t word;
        std::memcpy(&word, cells + k - 8, 8);
        const uint64_t x = word ^ (ones * row);
        if (((x - ones) & ~x & highs) == 0) continue;   // none of the eight is `row`
        for (size_t j = k; j-- > k - 8;)
            if (cells[j] == row) return j;
    }
    return SIZE_MAX;
}

// The start cells' palette rows are few: each is looked for from the end.
bool FindStartPosition(const Labyrinth& labyrinth, int32_t& row, int32_t& column)
{
    const LabyrinthGrid& grid = labyrinth.grid;
    if (!grid.cells || grid.width <= 0 || grid.height <= 0) return false;
    const size_t count = size_t(grid.width) * size_t(grid.height);
    size_t found = SIZE_MAX;
    for (unsigned k = 0; k < MAX_PALETTE_ROWS; ++k) {
        if (KindOfLetter(labyrinth.palette.entries[k].letter) != CELL_START) continue;
        const size_t last = LastCellOfRow(grid.cells, found == SIZE_MAX ? 0 : found + 1, count, (unsigned char)k);
        if (last != SIZE_MAX) found = last;
    }
    if (found == SIZE_MAX) {
        bool isOpen[MAX_PALETTE_ROWS];
        for (unsigned k = 0; k < MAX_PALETTE_ROWS; ++k)
            isOpen[k] = KindOfLetter(labyrinth.palette.entries[k].letter) != CELL_WALL;
        for (size_t k = 0; k < count && found == SIZE_MAX; ++k)
            if (isOpen[grid.cells[k]]) found = k;
    }
    if (found == SIZE_MAX) return false;
    row = int32_t(found / size_t(grid.width));
    column = int32_t(found % size_t(grid.width));
    return true;
}
