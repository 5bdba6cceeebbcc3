/*
 * Prints the detail parts of the labyrinth checker's report, from a GridView of cell kinds and
 * per-cell palette rows plus the palette file's entries. It reports a missing start or goal, draws
 * the grid as text with tinted rows lettered, and matches each unlisted colour to its closest
 * listed entry. It also counts open cells the walk from the start misses and lists colour pairs of
 * different kinds some simulated vision cannot tell apart. Only the first listedRows entries come
 * from the file; PlainFloorRow picks the single floor row drawn as '.', and both the drawing and
 * UsedColours rely on it.
 */
#include "check_details.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "colour_vision.h"
#include "labyrinth/labyrinth.h"

// A channel further off than this is a colour of its own, not a slip of the
// paint program (antialiasing, colour management).
static const int NEAR_MISS_LIMIT = 8;
// Tinted rows drawn as letters a to z; any further ones share '+'.
static const int LEGEND_LETTERS = 26;

// Any letter other than w, s and g counts as floor.
static const char* NameOfKind(char kind)
{
    return kind == 'w' ? "wall" : kind == 's' ? "start" : kind == 'g' ? "goal" : "floor";
}

static bool IsPlainOpen(char kind)
{
    return kind != 'w' && kind != 's' && kind != 'g';
}

void PrintMissingKinds(const GridView& grid)
{
    bool start = false, goal = false;
    for (char kind : grid.kinds) {
        start = start || kind == 's';
        goal = goal || kind == 'g';
    }
    if (!start) std::printf("missing: no start cell\n");
    if (!goal) std::printf("missing: no goal cell\n");
}

// The floor row drawn as '.': the palette file's first entry of an open kind.
static int PlainFloorRow(const Palette& palette, unsigned listedRows)
{
    for (unsigned row = 0; row < listedRows; ++row) {
        if (IsPlainOpen(palette.entries[row].letter)) return int(row);
    }
    return -1;
}

void PrintGridWithLegend(const GridView& grid, const Palette& palette, unsigned listedRows)
{
    // This is -1 when no listed entry is open; then no cell matches it, and every open cell that
    // has a row gets a letter.
    const int plainRow = PlainFloorRow(palette, listedRows);
    int letterOfRow[MAX_PALETTE_ROWS];
    for (int& letter : letterOfRow) letter = -1;
    std::vector<unsigned> lettered;   // palette rows in the order their letters were given
    std::string line;
    for (int row = 0; row < grid.height; ++row) {
        line.clear();
        for (int column = 0; column < grid.width; ++column) {
            const size_t cell = size_t(row) * size_t(grid.width) + size_t(column);
            const char kind = grid.kinds[cell];
            // Wall, start and goal always print their own symbol. An open cell prints '.' when the
            // grid carries no rows or when its row is the plain floor row.
            if (!IsPlainOpen(kind) || grid.rows.empty() || int(grid.rows[cell]) == plainRow) {
                line += kind == 'w' ? '#' : kind == 's' ? 'S' : kind == 'g' ? 'G' : '.';
                continue;
            }
            const unsigned paletteRow = grid.rows[cell];
            // Letters go by first appearance, scanning row by row from the top left: if row 5 is
            // met before row 3, row 5 is 'a' and row 3 is 'b'.
            if (letterOfRow[paletteRow] < 0) {
                letterOfRow[paletteRow] = int(lettered.size());
                lettered.push_back(paletteRow);
            }
            // From the 27th distinct tinted row on, every further row shares '+', and the legend
            // below lists each of them under '+'.
            line += letterOfRow[paletteRow] < LEGEND_LETTERS ? char('a' + letterOfRow[paletteRow]) : '+';
        }
        line += '\n';
        std::fputs(line.c_str(), stdout);
    }
    for (size_t k = 0; k < lettered.size(); ++k) {
        const PaletteEntry& e = palette.entries[lettered[k]];
        const char letter = k < size_t(LEGEND_LETTERS) ? char('a' + k) : '+';
        // Rows at or past listedRows hold colours the palette file does not list, so only their
        // colour and row number are printed.
        if (lettered[k] < listedRows)
            std::printf("%c: %c%u %u %u (palette row %u)\n", letter, e.letter, unsigned(e.red), unsigned(e.green),
                        unsigned(e.blue), lettered[k]);
        else
            std::printf("%c: %u %u %u (not in the palette, palette row %u)\n", letter, unsigned(e.red),
                        unsigned(e.green), unsigned(e.blue), lettered[k]);
    }
}

// Shift 16, 8 or 0 picks red, green or blue out of 0xRRGGBB.
static int Channel(uint32_t colour, int shift)
{
    return int((colour >> shift) & 0xFF);
}

// The listed entry within NEAR_MISS_LIMIT on every channel with the smallest
// total difference (the first such on a tie); -1 when none is that close.
static int NearestEntry(uint32_t colour, const Palette& palette, unsigned listedRows)
{
    int best = -1, bestTotal = 0;
    for (unsigned row = 0; row < listedRows; ++row) {
        const PaletteEntry& e = palette.entries[row];
        const int off[3] = {std::abs(Channel(colour, 16) - e.red), std::abs(Channel(colour, 8) - e.green),
                            std::abs(Channel(colour, 0) - e.blue)};
        // An entry must be within the limit on all three channels. For example, 254 1 0 against
        // 255 0 0 is off by 1 1 0 (total 2) and is kept, while 240 0 0 is off by 15 on red and
        // skipped.
        if (off[0] > NEAR_MISS_LIMIT || off[1] > NEAR_MISS_LIMIT || off[2] > NEAR_MISS_LIMIT) continue;
        const int total = off[0] + off[1] + off[2];
        // Strict less-than keeps the earlier row when two totals are equal.
        if (best < 0 || total < bestTotal) {
            best = int(row);
            bestTotal = total;
        }
    }
    return best;
}

void PrintUnlistedColour(const UnlistedColour& u, const Palette& palette, unsigned listedRows)
{
    std::printf("  %d %d %d: %zu %s, first at row %d, column %d", Channel(u.colour, 16), Channel(u.colour, 8),
                Channel(u.colour, 0), u.cells, u.cells == 1 ? "cell" : "cells", u.firstRow, u.firstColumn);
    const int nearest = NearestEntry(u.colour, palette, listedRows);
    if (nearest >= 0) {
        const PaletteEntry& e = palette.entries[nearest];
        std::printf("; nearest %c%u %u %u (%s), off by %d %d %d", e.letter, unsigned(e.red), unsigned(e.green),
                    unsigned(e.blue), NameOfKind(e.letter), std::abs(Channel(u.colour, 16) - e.red),
                    std::abs(Channel(u.colour, 8) - e.green), std::abs(Channel(u.colour, 0) - e.blue));
    }
    // When the game's table was full, these cells were drawn with a shared row, and that row is
    // named here.
    if (u.shared) std::printf(" (palette full: drawn as palette row %u)", u.row);
    std::printf("\n");
}

void PrintUnreachable(const GridView& grid, int startRow, int startColumn)
{
    const std::vector<int> distance = WalkFrom(grid, startRow, startColumn);
    size_t count = 0, first = 0;
    for (size_t i = 0; i < distance.size(); ++i) {
        // Skips cells the walk reached (distance 0 or more) and walls. Every other cell counts,
        // including a start or goal cell the walk did not reach.
        if (distance[i] >= 0 || IsWallKind(grid.kinds[i])) continue;
        if (count++ == 0) first = i;
    }
    if (count == 0) {
        std::printf("unreachable open cells: 0\n");
        return;
    }
    // The flat index splits back into row and column: with width 10, index 47 is row 4, column 7.
    std::printf("unreachable open cells: %zu, first at row %zu, column %zu\n", count, first / size_t(grid.width),
                first % size_t(grid.width));
}

static const char* NameOfColourKind(char kind)
{
    return kind == 't' ? "tint" : NameOfKind(kind);
}

// The colours the grid uses, each once, in palette row order: wall, start and
// goal by their letter, the palette's first floor entry as floor, any other
// open colour as a tint.
static std::vector<UsedColour> UsedColours(const GridView& grid, const Palette& palette, unsigned listedRows)
{
    // Counts cells per palette row over the whole grid. The loop below then emits rows in
    // ascending order, and ClosePair indices refer to that order.
    size_t cells[MAX_PALETTE_ROWS] = {};
    for (unsigned char row : grid.rows) ++cells[row];
    const int plainRow = PlainFloorRow(palette, listedRows);
    std::vector<UsedColour> used;
    for (unsigned row = 0; row < MAX_PALETTE_ROWS; ++row) {
        if (cells[row] == 0) continue;
        const PaletteEntry& e = palette.entries[row];
        // Wall, start and goal take their entry's letter as kind. An open entry is '.' only for
        // the plain floor row and 't' otherwise, so two tint rows share a kind and are never
        // compared with each other.
        const char kind = !IsPlainOpen(e.letter) ? e.letter : int(row) == plainRow ? '.' : 't';
        // Packs the entry back into 0xRRGGBB, the form the colour vision functions take.
        used.push_back({uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue, kind, cells[row]});
    }
    return used;
}

static void PrintColour(const UsedColour& colour)
{
    std::printf("%s %u %u %u", NameOfColourKind(colour.kind), unsigned(colour.rgb >> 16), unsigned((colour.rgb >> 8) & 0xFF),
                unsigned(colour.rgb & 0xFF));
}

bool PrintColourVision(const GridView& grid, const Palette& palette, unsigned listedRows)
{
    std::printf("colour vision: protanopia, deuteranopia and tritanopia simulated (Machado, Oliveira and Fernandes "
                "2009, full severity); too close under %.0f CIEDE2000\n",
                TOO_CLOSE_CIEDE2000);
    const std::vector<UsedColour> used = UsedColours(grid, palette, listedRows);
    const std::vector<ClosePair> pairs = FindClosePairs(used);
    for (const ClosePair& pair : pairs) {
        std::printf("too close: ");
        PrintColour(used[pair.first]);
        std::printf(" and ");
        PrintColour(used[pair.second]);
        const char* separator = ": ";
        for (int v = 0; v < VISION_COUNT; ++v) {
            // Lists only the visions under which the pair falls below the limit; the first gets ':
            // ' and the rest ', '.
            if (pair.difference[v] >= TOO_CLOSE_CIEDE2000) continue;
            std::printf("%s%.1f with %s", separator, pair.difference[v], VisionName(Vision(v)));
            separator = ", ";
        }
        // The colour of fewer cells is the one easier to paint over.
        const size_t replaced = used[pair.first].cells < used[pair.second].cells ? pair.first : pair.second;
        uint32_t suggestion = 0;
        if (SuggestColour(used, replaced, suggestion))
            std::printf("; try %s %u %u %u", NameOfColourKind(used[replaced].kind), unsigned(suggestion >> 16),
                        unsigned((suggestion >> 8) & 0xFF), unsigned(suggestion & 0xFF));
        else
            std::printf("; no colour stands apart from all the others");
        std::printf("\n");
    }
    if (pairs.empty())
        std::printf("colour vision: every kind stands apart\n");
    else
        std::printf("colour vision: %zu %s too close\n", pairs.size(), pairs.size() == 1 ? "pair" : "pairs");
    // True only when no pair is too close, so the caller can pass or fail this check on it.
    return pairs.empty();
}
