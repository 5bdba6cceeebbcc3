// What a labyrinth picture may say about itself, so that it travels as one
// ordinary PNG: an iTXt chunk with the keyword "Quorvel" holding lines of the
// palette file's own format and a few named lines,
//
//   Title: Castle Keep
//   Author: Ann
//   Facing: E          (N, E, S or W; north is up in the picture)
//   Par: 90            (whole seconds)
//
// The picture's own palette lines come before any palette file. A chunk that
// is damaged anywhere is not believed at all: the picture then plays as it
// would without it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/png_text.h"

struct Palette;   // labyrinth.h, which holds a LabyrinthMeta in each Labyrinth

const char META_KEYWORD[] = "Quorvel";
// 120 bytes and the NUL: "Title: " and the longest title fill one line of
// 127 characters, as the palette file is read.
const unsigned META_TEXT_SIZE = 121;
const uint32_t MAX_PAR_SECONDS = 86400;
const uint32_t NO_PAR_GIVEN = 0;

enum Facing : uint8_t {
    FACING_AS_ALWAYS,   // no Facing line: the heading every labyrinth starts with (north)
    FACING_NORTH,
    FACING_EAST,
    FACING_SOUTH,
    FACING_WEST,
};

// Why a chunk with the keyword is not believed: its chunk (see `chunk`), or
// one of its named lines.
enum class MetaProblem : uint8_t {
    NONE,
    CHUNK,
    TITLE_TOO_LONG,
    AUTHOR_TOO_LONG,
    BAD_FACING,
    BAD_PAR,
    NAMED_TWICE,
};
struct MetaRefusal {
    MetaProblem problem = MetaProblem::NONE;
    PngTextProblem chunk = PngTextProblem::NONE;
    ImageRefusal inflate = ImageRefusal::NONE;
};
// For an author: "Facing: not N, E, S or W"; "" for NONE.
const char* MetaRefusalText(const MetaRefusal& refusal);
// One word for the trace: "checksum", "facing".
const char* MetaRefusalWord(const MetaRefusal& refusal);

struct LabyrinthMeta {
    bool present = false;              // a chunk was believed
    char title[META_TEXT_SIZE] = {};   // UTF-8; "" without a Title line
    char author[META_TEXT_SIZE] = {};
    Facing facing = FACING_AS_ALWAYS;
    uint32_t parSeconds = NO_PAR_GIVEN;
    unsigned paletteRows = 0;          // palette entries the chunk gave
    MetaRefusal ignored;               // a chunk that was there but not believed
};

// Reads the lines of a chunk's text: the palette entries into `palette` from
// row 0 (at most MAX_PALETTE_ROWS, as from a palette file), the named lines
// into `meta`. On a refusal neither changes.
MetaRefusal ParseMetaText(const char* text, size_t length, LabyrinthMeta& meta, Palette& palette);

// The chunk of a picture file's bytes, found and read. A picture without one
// (a BMP, a PNG that says nothing) leaves `meta` empty and `palette` as it
// was; a damaged one leaves them so too, with the reason in `meta.ignored`.
void ReadLabyrinthMeta(const unsigned char* data, size_t size, LabyrinthMeta& meta, Palette& palette);

// The file read whole for its chunk and its PictureHash; false when it
// cannot be read.
bool ReadPictureMeta(const char* path, LabyrinthMeta& meta, uint64_t& hash);
