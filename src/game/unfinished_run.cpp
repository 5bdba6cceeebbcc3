/*
 * Keeps the player's unfinished run as a replay file when the game ends, and resumes it at the
 * next start. KeepUnfinishedRun asks RunToKeep for the run, either the live one or the one saved
 * while another is watched, and writes its recording. DropUnfinishedRun removes the file.
 * ResumeUnfinishedRun reads the file back and checks it against the list's selected labyrinth,
 * that labyrinth's picture hash and the Speedlimit; it then starts a run and plays the kept ticks
 * into it. Every refusal after the file opens tells the player why through SayNotResumed, which
 * also drops the file.
 */
#include "game/unfinished_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/game_flow.h"
#include "platform/platform.h"

// When the folder and name do not fit in `size`, snprintf returns at least `size` and the path is
// emptied rather than left cut short. For example, with a size of 8 and the folder "Replays", the
// full path needs 22 characters, so the path becomes empty.
void UnfinishedRunPath(const Records& records, char* path, size_t size)
{
    // The folder leaves room for a replay's name (KeepRecordsIn).
    if (std::snprintf(path, size, "%s\\%s", records.replayFolder, UNFINISHED_RUN_NAME) >= int(size)) path[0] = '\0';
    PlatformLocalPath(path);
}

// The player's own run: the one in play or paused, else the one put aside
// while another is watched.
static bool RunToKeep(const Game& game, const LabyrinthSource*& source, const RunState*& run)
{
    const FlowState& flow = game.flow;
    const bool watching = flow.watching.active;
    source = watching ? &flow.watching.saved.source : &flow.source;
    run = watching ? &flow.watching.saved.run : &flow.run;
    // A run is kept only if it can be played again from its start: it is in progress, its
    // labyrinth is listed, its recording is kept, no hint assisted it, and it was recorded against
    // the picture hash the source has now.
    const bool inProgress = watching ? flow.watching.saved.labyrinthInProgress : flow.labyrinthInProgress;
    return inProgress && source->listed && run->recordingKept && !run->assisted &&
           run->recording.labyrinthHash == source->hash;
}

WriteRefusal KeepUnfinishedRun(Game& game)
{
    const LabyrinthSource* source = nullptr;
    const RunState* run = nullptr;
    // With nothing to keep, an older file is removed so that a stale run is not resumed at the
    // next start; this is not a refusal.
    if (!RunToKeep(game, source, run)) {
        DropUnfinishedRun(game);
        return WriteRefusal::NONE;
    }
    // errno is cleared so that the refusal reflects only an error set by this folder creation.
    errno = 0;
    if (!PlatformMakeFolder(game.records.replayFolder)) return WriteRefusalOfError(errno);
    char path[PLAYER_PATH_SIZE];
    UnfinishedRunPath(game.records, path, sizeof path);
    return WriteReplay(path, run->recording);
}

void DropUnfinishedRun(const Game& game)
{
    char path[PLAYER_PATH_SIZE];
    UnfinishedRunPath(game.records, path, sizeof path);
    PlatformRemoveFile(path);   // mostly there is none
}

static void SayNotResumed(Game& game, const char* format, const char* what)
{
    std::snprintf(game.flow.message.text, sizeof game.flow.message.text, format, what);
    std::memcpy(game.flow.message.keysUnder, game.keys.held, sizeof game.flow.message.keysUnder);
    DropUnfinishedRun(game);
}

bool ResumeUnfinishedRun(Game& game)
{
    char path[PLAYER_PATH_SIZE];
    UnfinishedRunPath(game.records, path, sizeof path);
    Replay kept;
    const ReplayRefusal refusal = ReadReplay(path, kept);
    // A file that cannot be opened is taken as no run kept, which is the usual start, so no
    // message is shown.
    if (refusal == ReplayRefusal::CANNOT_OPEN) return false;   // none kept
    if (refusal != ReplayRefusal::NONE) {
        SayNotResumed(game, "The unfinished run could not be resumed: %s", ReplayRefusalText(refusal));
        return false;
    }
    LabyrinthSource source;
    const uint32_t index = game.settings.selectedLabyrinth;
    if (!SourceFromList(game.labyrinthList, game.settings, index, source)) {
        SayNotResumed(game, "The unfinished run could not be resumed: %s", "its labyrinth is gone");
        return false;
    }
    // Only the selected labyrinth is hashed (a count of 1), so its entry in labyrinthHashes is
    // current before it is compared with the hash the replay recorded.
    HashLabyrinths(game.records, game.labyrinthList, index, 1);
    if (game.records.labyrinthHashes[index] != kept.labyrinthHash) {
        SayNotResumed(game, "The unfinished run of %s no longer fits its picture", SourceName(source));
        return false;
    }
    if (kept.speedLimitMs != game.settings.speedLimitMs) {
        SayNotResumed(game, "The unfinished run of %s was run at another Speedlimit", SourceName(source));
        return false;
    }
    // Read now, the picture may yet differ from the one just hashed.
    if (Refused(StartRun(game, source)) || game.flow.source.hash != kept.labyrinthHash ||
        !PlayKeptTicks(game, kept.ticks)) {
        // Here StartRun was refused, the picture read differs from the one just hashed, or the
        // ticks did not play back. The half-started run is abandoned and the main menu is restored
        // before the message.
        game.flow.labyrinthInProgress = false;
        game.flow.screen = SCREEN_MAIN_MENU;
        SayNotResumed(game, "The unfinished run of %s no longer fits its picture", SourceName(source));
        return false;
    }
    // The ghost is brought up to the tick the replayed run has reached, as if it had been advanced
    // during live play.
    AdvanceGhost(game.flow.run, game.labyrinth, game.settings.speedLimitMs);
    game.flow.screen = SCREEN_MAIN_MENU;
    // The player lands on the main menu with the cursor on New Game.
    game.flow.menu.cursor = MAIN_MENU_NEW_GAME;
    EnterMenuView();
    return true;
}
