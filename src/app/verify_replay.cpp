/*
 * Checks a recorded replay against the listed labyrinths and reports on `out` whether replaying
 * its ticks reaches the goal at the recorded tick. When the command line names an audio file, the
 * run's sound is written to it as well. Each failure prints one line naming the file and the
 * reason, then returns 1. Success prints the goal's tick and time and returns 0. Settings and
 * labyrinths are read only after the replay parses.
 */
#include <cstdio>

#include "app/folders.h"
#include "app/frame.h"
#include "app/sound_spine.h"
#include "game/game_flow.h"
#include "platform/platform.h"

int VerifyReplayFile(const CommandLine& commandLine, std::FILE* out)
{
    Game& game = TheGame();
    GameFolders folders;
    // Named from where the player stands, before the move to the data folder.
    char soundPath[FOLDER_PATH_SIZE] = "";
    // soundPath stays empty when no audio file is named. A path that cannot be resolved is
    // reported as too long.
    if (commandLine.audioOutFile && !PlatformAbsolutePath(commandLine.audioOutFile, soundPath, sizeof soundPath)) {
        std::fprintf(out, "%s: the path is too long\n", commandLine.audioOutFile);
        return 1;
    }
    char replayPath[FOLDER_PATH_SIZE];
    const char* path = MoveToTheDataFolder(folders, game, commandLine.replayFile, replayPath);
    Replay replay;
    ReplayRefusal refusal = ReadReplay(path, replay);
    uint32_t index = NOT_LISTED;
    if (refusal == ReplayRefusal::NONE) {
        ReadSettings(game.settings, folders.settingsFile);
        FindLabyrinths(game.labyrinthList, game.settings.labyrinthsFolder);
        ForgetLabyrinthHashes(game.records);
        // A replay whose hash matches no listed labyrinth is refused as another picture.
        index = FindListedLabyrinth(game.records, game.labyrinthList, replay.labyrinthHash);
        if (index == NOT_LISTED) refusal = ReplayRefusal::OTHER_PICTURE;
    }
    if (refusal != ReplayRefusal::NONE) {
        std::fprintf(out, "%s: %s\n", commandLine.replayFile, ReplayRefusalText(refusal));
        return 1;
    }
    // Set before the start so ticks run at the recorded length. It also gives the time printed
    // below: 1234 ticks at 10 ms print 12340 ms.
    game.settings.speedLimitMs = replay.speedLimitMs;
    if (!StartListedLabyrinth(game, index)) {
        std::fprintf(out, "%s: %s\n", commandLine.replayFile, game.flow.message.text);
        return 1;
    }
    const bool sound = soundPath[0] != '\0';
    // The player's options are read only when there is sound to make.
    if (sound) ReadOptions(game.options, folders.optionsFile);   // the volume and the beacon as the player has them
    if (sound && !StartReplaySound(game.options, soundPath)) {
        std::fprintf(out, "%s: cannot be written\n", commandLine.audioOutFile);
        // From here on, each failure releases the started labyrinth before returning.
        ReleaseLabyrinth(game.labyrinth);
        return 1;
    }
    const uint32_t recorded = uint32_t(replay.ticks.size());
    // reached is NO_TICK when the goal is never reached.
    const uint32_t reached = RunReplay(game, replay, sound ? HearReplayTick : nullptr);
    // The file is completed before the verdict, so a sound file not written whole returns 1 even
    // for a run that matches.
    if (sound && !FinishReplaySound(reached != NO_TICK)) {
        std::fprintf(out, "%s: could not be written whole\n", commandLine.audioOutFile);
        ReleaseLabyrinth(game.labyrinth);
        return 1;
    }
    const char* name = SourceName(game.flow.source);
    // Only reaching the goal at exactly the recorded tick passes, whether the goal came earlier,
    // later or never.
    if (reached != recorded) {
        if (reached == NO_TICK)
            std::fprintf(out, "%s: no goal in %u ticks\n", name, unsigned(recorded));
        else
            std::fprintf(out, "%s: the goal at tick %u, recorded at %u\n", name, unsigned(reached), unsigned(recorded));
        ReleaseLabyrinth(game.labyrinth);
        return 1;
    }
    std::fprintf(out, "%s: the goal at tick %u, %u ms, as recorded\n", name, unsigned(reached),
                 unsigned(reached * replay.speedLimitMs));
    ReleaseLabyrinth(game.labyrinth);
    return 0;
}
