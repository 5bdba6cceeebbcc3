// Labyrinth images found at start-up, the palette that gives colours meaning,
// and the grid of cells built from one image.
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/image_refusal.h"
#include "labyrinth/labyrinth_meta.h"

// A real collection: thousands of pictures, and Windows' longest path.
const unsigned MAX_LABYRINTHS = 4096;
const unsigned LABYRINTH_PATH_SIZE = 260;   // bytes, NUL included
const unsigned MAX_PALETTE_ROWS = 256;

struct LabyrinthList {
    char paths[MAX_LABYRINTHS][LABYRINTH_PATH_SIZE] = {};
    uint32_t count = 0;
    // The installed game's folder of the player's files, ending in its
    // separator: the folder value is looked for there too, after the
    // bundled labyrinths. Empty for the portable game.
    char playerFolder[LABYRINTH_PATH_SIZE] = {};
    // The palette file the listed labyrinths are read with, and a picture
    // given without one beside it: the current folder's, or the game's own
    // where the folder it plays in has none.
    char palette[LABYRINTH_PATH_SIZE] = "Palette.txt";
};

// What a palette row makes of its cells. The palette file names the kind by
// a letter: "w" wall, "s" start, "g" goal; any other letter is open floor.
enum CellKind : uint8_t {
    CELL_FLOOR,
    CELL_WALL,
    CELL_START,
    CELL_GOAL,
};

struct PaletteEntry {
    char letter;      // as the palette file gives it; 0 for a colour the file lacks
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

inline CellKind KindOfLetter(char letter)
{
    return letter == 'w' ? CELL_WALL : letter == 's' ? CELL_START : letter == 'g' ? CELL_GOAL : CELL_FLOOR;
}

struct Palette {
    PaletteEntry entries[MAX_PALETTE_ROWS] = {};
};

struct LabyrinthGrid {
    int32_t width = 0;
    int32_t height = 0;
    unsigned char* cells = nullptr;   // palette row per cell; cell (r, c) at r * width + c, row 0 the picture's top
};

// A palette and the grid built with it: the one being played, or one read
// from its files that may take its place. The grid's cells belong to it.
struct Labyrinth {
    Palette palette;
    LabyrinthGrid grid;
    uint64_t pictureHash = 0;   // PictureHash of the file the grid was read from
    LabyrinthMeta meta;         // what the picture says about itself
    unsigned listedRows = 0;    // palette rows the picture or the palette file gave; the rest were appended
};

// Why a labyrinth could not be read: its palette file, its picture (with the
// image reader's own reason) or the grid made of them.
enum class LabyrinthProblem : uint8_t {
    NONE,
    PALETTE_CANNOT_OPEN,
    PALETTE_EMPTY,
    IMAGE,            // the reader refused the picture: see `image`
    UNUSABLE_IMAGE,   // a decoded picture with no size or channels a grid can take
    OUT_OF_MEMORY,
    NO_OPEN_CELL,     // nowhere to stand
};
struct LabyrinthRefusal {
    LabyrinthProblem problem = LabyrinthProblem::NONE;
    ImageRefusal image = ImageRefusal::NONE;
};
// A few words for the player: "the palette file lists no colour".
const char* LabyrinthRefusalText(const LabyrinthRefusal& refusal);
inline bool Refused(const LabyrinthRefusal& refusal)
{
    return refusal.problem != LabyrinthProblem::NONE;
}

// Up to and including the value's last separator: where its files are.
size_t FolderPartLength(const char* folderValue);
// Lists the labyrinths of the folder value, then those of the value in the
// player's folder (unless the value is a path from the root).
void FindLabyrinths(LabyrinthList& list, const char* folder);
// Reads palette and image into `candidate`, whose old grid must already be
// released or handed on, with the hash of the picture's bytes as they were
// read. The palette is the picture's own when it gives one (labyrinth_meta.h),
// else the palette file's. On failure nothing is held.
LabyrinthRefusal ReadLabyrinth(const char* imagePath, const char* palettePath, Labyrinth& candidate);
// The candidate becomes `current`, whose old grid goes; the candidate is left empty.
void AdoptLabyrinth(Labyrinth& current, Labyrinth& candidate);
// Releases the grid's cells; the labyrinth is then empty.
void ReleaseLabyrinth(Labyrinth& labyrinth);
// ReadLabyrinth then AdoptLabyrinth: a failed load changes nothing.
bool LoadLabyrinth(Labyrinth& current, const char* imagePath, const char* palettePath,
                   LabyrinthRefusal* refusal = nullptr);
// The palette step of LoadLabyrinth on its own: fills palette rows from row 0
// and gives how many the file defined; false when the file cannot be opened.
// (quorvel-tool reads the palettes of generate and embed with it.)
bool ReadPaletteFile(Palette& palette, const char* path, unsigned& count);
// One palette line, "%c%u %u %u": false (and `entry` as it was) when it defines nothing.
bool ParsePaletteLine(const char* line, PaletteEntry& entry);

bool HasCells(const Labyrinth& labyrinth);
// Kind of the cell at (row, column), which must lie inside the grid.
CellKind KindAt(const Labyrinth& labyrinth, int32_t row, int32_t column);
// Where the player starts: the last start cell in row-major order, or, without
// one, the first open cell so the player never stands in a wall. False when
// the grid has no open cell at all.
bool FindStartPosition(const Labyrinth& labyrinth, int32_t& row, int32_t& column);
