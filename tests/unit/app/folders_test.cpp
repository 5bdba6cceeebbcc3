// The installed game reads its content where it was installed and writes
// only in the player's folders; the portable game keeps everything together.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/folders.h"
#include "game/game_state.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

Game game;

TEST(Folders, TheInstalledGameEntersItsContentAndPointsItsFilesAtThePlayersFolders)
{
    TempFolder folder;
    const fs::path previous = fs::current_path();
    fs::create_directories(folder.path / "share");
    GameFolders folders;
    folders.installed = true;
    // A new player: nothing of the home folder's own folders is there yet.
    std::snprintf(folders.content, FOLDER_PATH_SIZE, "%s", (folder.path / "share").string().c_str());
    std::snprintf(folders.config, FOLDER_PATH_SIZE, "%s", (folder.path / "home" / ".config" / "q").string().c_str());
    std::snprintf(folders.data, FOLDER_PATH_SIZE, "%s", (folder.path / "home" / ".local" / "q").string().c_str());
    ASSERT_TRUE(EnterGameFolders(folders, game));
    const fs::path entered = fs::current_path();
    fs::current_path(previous);

    EXPECT_TRUE(fs::equivalent(entered, folder.path / "share"));
    EXPECT_TRUE(fs::is_directory(folder.path / "home" / ".config" / "q"));
    EXPECT_TRUE(fs::is_directory(folder.path / "home" / ".local" / "q" / "Labyrinths"));
    const fs::path data = folder.path / "home" / ".local" / "q";
    EXPECT_EQ(std::string(game.records.file), (data / "Records.txt").string());
    EXPECT_EQ(std::string(game.records.replayFolder), (data / "Replays").string());
    EXPECT_EQ(std::string(game.labyrinthList.playerFolder), (data / "").string());

    // The portable game: its files in the folder it plays in, as ever.
    EXPECT_FALSE(EnterGameFolders(GameFolders{}, game));
    EXPECT_STREQ(game.records.file, "Records.txt");
    EXPECT_STREQ(game.records.replayFolder, "Replays");
    EXPECT_STREQ(game.labyrinthList.playerFolder, "");
    EXPECT_FALSE(KeepRecordsIn(game.records, std::string(1000, 'x').c_str())) << "no room for a replay's name";
    EXPECT_STREQ(game.records.replayFolder, "Replays");
}

// No "installed" beside the test program: the portable game, and --help says so.
TEST(Folders, WithoutTheMarkTheGameIsPortable)
{
    GameFolders folders;
    FindGameFolders(folders);
    EXPECT_FALSE(folders.installed);
    EXPECT_STREQ(folders.settingsFile, "Quorvel.ini");
    char help[4096];
    HelpText(help, sizeof help);
    EXPECT_NE(std::string(help).find("Portable: "), std::string::npos) << help;
    char cut[64];
    HelpText(cut, sizeof cut);
    EXPECT_EQ(std::string(cut).size(), sizeof cut - 1) << "cut short, never past its end";
}

}  // namespace
