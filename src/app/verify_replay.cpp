#include <cstdio>

#include "app/folders.h"
#include "app/frame.h"
#include "game/game_flow.h"

int VerifyReplayFile(const CommandLine& commandLine, std::FILE* out)
{
    Game& game = TheGame();
    GameFolders folders;
    char replayPath[FOLDER_PATH_SIZE];
    const char* path = MoveToTheDataFolder(folders, game, commandLine.replayFile, replayPath);
    Replay replay;
    ReplayRefusal refusal = ReadReplay(path, replay);
    uint32_t index = NOT_LISTED;
    if (refusal == ReplayRefusal::NONE) {
        ReadSettings(game.settings, folders.settingsFile);
        FindLabyrinths(game.labyrinthList, game.settings.labyrinthsFolder);
        ForgetLabyrinthHashes(game.records);
        index = FindListedLabyrinth(game.records, game.labyrinthList, replay.labyrinthHash);
        if (index == NOT_LISTED) refusal = ReplayRefusal::OTHER_PICTURE;
    }
    if (refusal != ReplayRefusal::NONE) {
        std::fprintf(out, "%s: %s\n", commandLine.replayFile, ReplayRefusalText(refusal));
        return 1;
    }
    game.settings.speedLimitMs = replay.speedLimitMs;
    if (!StartListedLabyrinth(game, index)) {
        std::fprintf(out, "%s: %s\n", commandLine.replayFile, game.flow.message.text);
        return 1;
    }
    const uint32_t recorded = uint32_t(replay.ticks.size());
    const uint32_t reached = RunReplay(game, replay);
    const char* name = SourceName(game.flow.source);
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
