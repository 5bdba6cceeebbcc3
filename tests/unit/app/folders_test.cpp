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

// One Game shared by every test here; each test overwrites the fields it reads, and the portable
// half of the first test checks that they are set back.
Game game;

TEST(Folders, TheInstalledGameEntersItsContentAndPointsItsFilesAtThePlayersFolders)
{
    TempFolder folder;
    // EnterGameFolders moves the working directory, so it is saved here and restored at once,
    // before any expectation, leaving the next tests where they started.
    const fs::path previous = fs::current_path();
    // Only the content folder exists; the config and data folders must be made by
    // EnterGameFolders.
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

    // fs::equivalent compares the folders themselves, so a temp path reached by another spelling
    // still matches.
    EXPECT_TRUE(fs::equivalent(entered, folder.path / "share"));
    EXPECT_TRUE(fs::is_directory(folder.path / "home" / ".config" / "q"));
    EXPECT_TRUE(fs::is_directory(folder.path / "home" / ".local" / "q" / "Labyrinths"));
    const fs::path data = folder.path / "home" / ".local" / "q";
    EXPECT_EQ(std::string(game.records.file), (data / "Records.txt").string());
    EXPECT_EQ(std::string(game.records.replayFolder), (data / "Replays").string());
    // Appending an empty name leaves a trailing separator, so the player's folder is expected to
    // end in one.
    EXPECT_EQ(std::string(game.labyrinthList.playerFolder), (data / "").string());

    // The portable game: its files in the folder it plays in, as ever.
    EXPECT_FALSE(EnterGameFolders(GameFolders{}, game));
    EXPECT_STREQ(game.records.file, "Records.txt");
    EXPECT_STREQ(game.records.replayFolder, "Replays");
    EXPECT_STREQ(game.labyrinthList.playerFolder, "");
    // A thousand-character folder leaves no room for a replay's name, so the call fails and the
    // replay folder keeps its old value.
    EXPECT_FALSE(KeepRecordsIn(game.records, std::string(1000, 'x').c_str())) << "no room for a replay's name";
    EXPECT_STREQ(game.records.replayFolder, "Replays");
}

// No "installed" beside the test program: the portable game, and --help says so.
TEST(Folders, WithoutTheMarkTheGameIsPortable)
{
    GameFolders folders;
    // No "installed" mark lies beside the test program, so the settings file stays the bare
    // relative name.
    FindGameFolders(folders);
    EXPECT_FALSE(folders.installed);
    EXPECT_STREQ(folders.settingsFile, "Quorvel.ini");
    char help[4096];
    HelpText(help, sizeof help);
    EXPECT_NE(std::string(help).find("Portable: "), std::string::npos) << help;
    char cut[64];
    // In a 64-byte buffer a cut text is exactly 63 characters long, its terminator in the last
    // byte.
    HelpText(cut, sizeof cut);
    EXPECT_EQ(std::string(cut).size(), sizeof cut - 1) << "cut short, never past its end";
}

// A folder of the player's own with labyrinths alone plays with the game's
// palette and textures; what it has itself it keeps.
TEST(Folders, APlayersFolderTakesThePaletteAndTexturesItLacksFromTheGame)
{
    TempFolder folder;
    const fs::path previous = fs::current_path(), program = folder.path / "game", mine = folder.path / "mine";
    // The "bare" folder has neither a palette nor images, for the last case.
    for (const fs::path& made : {program / "Images", folder.path / "bare"}) fs::create_directories(made);
    // Opening for writing and closing at once makes an empty palette file; only its presence
    // matters.
    std::fclose(std::fopen((program / "Palette.txt").string().c_str(), "wb"));
    const std::string palette = (program / "Palette.txt").string();
    // The folder joins the program path with '/' when that path is absolute in POSIX form, else
    // with a backslash, and keeps the setting's own "Images\\".
    const std::string images = program.string() + (palette[0] == '/' ? "/" : "\\") + "Images\\";
    const struct {
        const char* what;
        bool ownPalette, ownImages;
        const char *programFolder, *imagesValue;
        std::string palette, images;
    } cases[] = {
        {"labyrinths alone", false, false, "game", "Images\\", palette, images},
        {"its own palette", true, false, "game", "Images\\", "Palette.txt", images},
        {"its own textures", false, true, "game", "Images\\", palette, "Images\\"},
        {"textures named by a prefix beside it", false, false, "game", "Tex", palette, "Tex"},
        {"a game folder without them", false, false, "bare", "Images\\", "Palette.txt", "Images\\"},
    };
    for (const auto& c : cases) {
        fs::remove_all(mine);
        // The player's folder gets an Images folder only in the case with its own textures.
        fs::create_directories(c.ownImages ? mine / "Images" : mine);
        if (c.ownPalette) std::fclose(std::fopen((mine / "Palette.txt").string().c_str(), "wb"));
        std::snprintf(game.settings.imagesFolder, sizeof game.settings.imagesFolder, "%s", c.imagesValue);
        char taken[FOLDER_PATH_SIZE];
        // TakeTheGamesOwnContent looks for the player's palette and images from the working
        // directory, so it is moved into the player's folder for the call alone.
        fs::current_path(mine);
        TakeTheGamesOwnContent((folder.path / c.programFolder).string().c_str(), game, taken);
        fs::current_path(previous);
        // Palette and folder are joined with a space so that one failure shows both.
        EXPECT_EQ(std::string(game.labyrinthList.palette) + " " + taken, c.palette + " " + c.images) << c.what;
        // The found folder goes into taken; the setting itself must stay as the case wrote it.
        EXPECT_STREQ(game.settings.imagesFolder, c.imagesValue) << c.what << ": the setting as it was";
    }
}

}  // namespace
