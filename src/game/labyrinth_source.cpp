/*
 * Turns a chosen labyrinth into a LabyrinthSource, either from a list row or from a loose path,
 * and answers where a row or path stands in the list. ListedName gives the shown name, whose place
 * inside the row's path becomes nameOffset. FindListedLabyrinth matches a content hash through the
 * records, and IndexOfPath relocates a path after a new search.
 */
#include "game/labyrinth_source.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

static const char PALETTE_FILE[] = "Palette.txt";

static size_t NameOffsetOf(const char* path)
{
    return FolderPartLength(path);
}

const char* ListedName(const LabyrinthList& list, const Settings& settings, uint32_t index)
{
    // Rows past the list and paths with no terminator within LABYRINTH_PATH_SIZE both show as the
    // empty name.
    if (index >= list.count || index >= MAX_LABYRINTHS) return "";
    const char* path = list.paths[index];
    const void* end = std::memchr(path, '\0', LABYRINTH_PATH_SIZE);
    if (end == nullptr) return "";
    // The player's own labyrinths are named as the bundled ones, without the folder they are in.
    const size_t own = std::strlen(list.playerFolder);
    if (own > 0 && std::strncmp(path, list.playerFolder, own) == 0) path += own;
    const size_t pathLength = size_t(static_cast<const char*>(end) - path);
    const char* folder = settings.labyrinthsFolder;
    // The listed paths hold the folder part of the value ("Mazes" is a name prefix).
    const size_t folderLength = std::memchr(folder, '\0', FOLDER_SIZE) ? FolderPartLength(folder) : 0;
    // The settings folder's length is cut only from a longer path; otherwise the name starts after
    // the path's own folder part.
    if (folderLength > 0 && folderLength < pathLength) return path + folderLength;
    return path + NameOffsetOf(path);
}

bool SourceFromList(const LabyrinthList& list, const Settings& settings, uint32_t index, LabyrinthSource& source)
{
    if (index >= list.count || index >= MAX_LABYRINTHS) return false;
    LabyrinthSource made;
    made.listed = true;
    made.listIndex = index;
    std::snprintf(made.picture, sizeof made.picture, "%.*s", int(LABYRINTH_PATH_SIZE), list.paths[index]);
    std::snprintf(made.palette, sizeof made.palette, "%.*s", int(LABYRINTH_PATH_SIZE), list.palette);
    // Measured in the list's path, the offset also holds for picture, which begins with the same
    // bytes.
    made.nameOffset = uint32_t(ListedName(list, settings, index) - list.paths[index]);
    source = made;
    return true;
}

bool SourceFromPath(const char* path, const char* gamePalette, LabyrinthSource& source)
{
    LabyrinthSource made;
    // snprintf returns the length it wanted, so a result at or past the buffer's size means the
    // path was cut.
    if (std::snprintf(made.picture, sizeof made.picture, "%s", path) >= int(sizeof made.picture)) return false;
    made.nameOffset = uint32_t(NameOffsetOf(made.picture));
    std::snprintf(made.palette, sizeof made.palette, "%.*s%s", int(made.nameOffset), made.picture, PALETTE_FILE);
    // Opening only tests that Palette.txt exists beside the picture; the file is closed at once.
    if (std::FILE* beside = PlatformOpenFile(made.palette, "rb"))
        std::fclose(beside);
    else
        std::snprintf(made.palette, sizeof made.palette, "%s", gamePalette);
    source = made;
    return true;
}

uint32_t FindListedLabyrinth(Records& records, const LabyrinthList& list, uint64_t hash)
{
    for (uint32_t k = 0; k < list.count && k < MAX_LABYRINTHS; ++k) {
        // Each row is hashed as the loop reaches it, so rows after a match stay unhashed.
        HashLabyrinths(records, list, k, 1);
        if (hash != 0 && records.labyrinthHashes[k] == hash) return k;
    }
    return NOT_LISTED;
}

uint32_t IndexOfPath(const LabyrinthList& list, const char* path, uint32_t otherwise)
{
    for (uint32_t k = 0; k < list.count; ++k) {
        if (path[0] != '\0' && std::strcmp(list.paths[k], path) == 0) return k;
    }
    if (list.count == 0) return 0;
    // Without a match the old place is clamped: otherwise 7 with a new count of 5 gives 4.
    return otherwise < list.count ? otherwise : list.count - 1;
}
