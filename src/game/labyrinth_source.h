// Which labyrinth is played: where its picture and palette are, the name the
// player sees and the hash of the picture as it was read. Made once per start,
// from a row of the list or from a path given on the command line, and handed
// to the read, the file watch and the records, none of which asks again where
// the labyrinth came from.
#pragma once
#include <cstdint>

#include "game/records.h"
#include "game/settings.h"
#include "labyrinth/labyrinth.h"

// Windows' longest path in UTF-8, with room to spare.
const unsigned SOURCE_PATH_SIZE = 1024;

struct LabyrinthSource {
    bool listed = false;                   // a row of the list; else named on the command line
    uint32_t listIndex = 0;                // with `listed`
    char picture[SOURCE_PATH_SIZE] = {};   // "" until a labyrinth is chosen
    char palette[SOURCE_PATH_SIZE] = {};
    uint32_t nameOffset = 0;               // the name shown is the picture's path from here
    uint64_t hash = 0;                     // PictureHash as last read; 0 before
};

// Row `index` of the list, with the list's palette; false beyond the list's end.
bool SourceFromList(const LabyrinthList& list, const Settings& settings, uint32_t index, LabyrinthSource& source);
// A picture from elsewhere, with the Palette.txt beside it when there is one,
// else `gamePalette`; false when the path is too long to hold.
bool SourceFromPath(const char* path, const char* gamePalette, LabyrinthSource& source);
inline const char* SourceName(const LabyrinthSource& source)
{
    return source.picture + source.nameOffset;
}
// A list row's name on screen: its path without the labyrinth folder.
const char* ListedName(const LabyrinthList& list, const Settings& settings, uint32_t index);

// The list's labyrinth whose content has this hash, or NOT_LISTED. Rows not
// hashed yet are hashed on the way.
const uint32_t NOT_LISTED = 0xFFFFFFFFu;
uint32_t FindListedLabyrinth(Records& records, const LabyrinthList& list, uint64_t hash);
// Where the file at `path` stands in the list after a new search; a file that
// is gone gives the same place in the (shorter) list.
uint32_t IndexOfPath(const LabyrinthList& list, const char* path, uint32_t otherwise);
