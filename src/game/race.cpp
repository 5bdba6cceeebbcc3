/*
 * Reads a replay, finds the labyrinth whose content hash it names (first among the pictures in the
 * replay's own folder, then in the game's list), starts that labyrinth and sets the replay up as
 * the ghost to race. The order matters: the ghost is filled only after StartLabyrinth, and only
 * when the started picture still hashes to the replay's labyrinth.
 */
#include "game/race.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "game/game_flow.h"

bool IsReplayFile(const char* path)
{
    const size_t length = std::strlen(path);
    if (length < 4) return false;
    const char* tail = path + length - 4;
    // OR-ing 0x20 lowers an upper-case ASCII letter, so 'Q' (0x51) becomes 'q' (0x71) and ".QRP"
    // matches like ".qrp".
    return tail[0] == '.' && (tail[1] | 0x20) == 'q' && (tail[2] | 0x20) == 'r' && (tail[3] | 0x20) == 'p';
}

// The picture of this content in the replay's own folder: a friend sends the
// two files together.
static bool FindBeside(const char* replayPath, uint64_t hash, const char* gamePalette, LabyrinthSource& source)
{
    char folder[LABYRINTH_PATH_SIZE];
    const size_t length = FolderPartLength(replayPath);
    // A folder that cannot fit the buffer with its NUL is not searched.
    if (length >= sizeof folder) return false;
    std::memcpy(folder, replayPath, length);
    folder[length] = '\0';
    LabyrinthList* found = new (std::nothrow) LabyrinthList;   // a megabyte: not on the stack
    if (!found) return false;
    FindLabyrinths(*found, folder);
    bool hit = false;
    for (uint32_t k = 0; k < found->count && !hit; ++k) {
        uint64_t fileHash = 0;
        // Every picture in the folder is hashed until the first one that matches and loads ends
        // the loop.
        hit = HashFile(found->paths[k], fileHash) && fileHash == hash && SourceFromPath(found->paths[k], gamePalette, source);
    }
    delete found;
    return hit;
}

bool StartRace(Game& game, const char* replayPath)
{
    const char* fileName = replayPath + FolderPartLength(replayPath);
    Replay replay;
    const ReplayRefusal refusal = ReadReplay(replayPath, replay);
    if (refusal != ReplayRefusal::NONE) {
        SayNotLoaded(game.flow, game.keys, fileName, ReplayRefusalText(refusal));
        return false;
    }
    LabyrinthSource source;
    // The game's list is searched only when nothing beside the replay matched.
    const bool found =
        FindBeside(replayPath, replay.labyrinthHash, game.labyrinthList.palette, source) ||
        SourceFromList(game.labyrinthList, game.settings,
                       FindListedLabyrinth(game.records, game.labyrinthList, replay.labyrinthHash), source);
    if (!found) {
        SayNotLoaded(game.flow, game.keys, fileName, "the labyrinth it was run in is not here");
        return false;
    }
    if (!StartLabyrinth(game, source)) return false;
    // A picture saved anew since it was found is another labyrinth: the run is
    // the player's alone.
    if (game.flow.source.hash != replay.labyrinthHash) return true;
    GhostState& ghost = game.flow.run.ghost;
    ghost.best = std::move(replay);
    ghost.pose = game.player;
    ghost.tick = 0;
    ghost.racing = true;
    // A replay with no runner name is shown under its file name; snprintf cuts either to fit
    // racer.
    std::snprintf(ghost.racer, sizeof ghost.racer, "%s", ghost.best.runner[0] != '\0' ? ghost.best.runner : fileName);
    return true;
}
