// Where the game reads its bundled content and keeps the player's files.
// Portable (the zip, the tarball, a build folder): all in one folder, the one
// it is started from or its own, as it always was. Installed (the packages
// put a file "installed" into the content folder; nothing is guessed): the
// bundled content is read where it was installed and never written, and the
// player's files go to the folders the system names for them.
#pragma once
#include <cstddef>

struct Game;

const unsigned FOLDER_PATH_SIZE = 1024;   // bytes, NUL included

struct GameFolders {
    bool installed = false;
    // Installed only: where the bundled content is (the current folder once
    // entered), where the settings and options are, and where the records,
    // replays and the player's own labyrinths are.
    char content[FOLDER_PATH_SIZE] = "";
    char config[FOLDER_PATH_SIZE] = "";
    char data[FOLDER_PATH_SIZE] = "";
    // What the settings and options are read from and written to.
    char settingsFile[FOLDER_PATH_SIZE] = "Quorvel.ini";
    char optionsFile[FOLDER_PATH_SIZE] = "Options.ini";
};

// The folders the game would use, without making or entering any: portable
// unless the install folder holds "installed" and the player's folders can
// be named.
void FindGameFolders(GameFolders& folders);

// Installed: makes the player's folders (data with its own Labyrinths),
// enters the content folder and points the game's records and labyrinth
// search at the player's folders; true. Portable: the records and the search
// as the portable game keeps them; false, and the folder to start in is the
// caller's to choose.
bool EnterGameFolders(const GameFolders& folders, Game& game);

// Started from a shortcut, a file manager or a terminal elsewhere, the game
// uses its own folder for its files (installed: its install folder); a folder
// with labyrinths or textures of its own, or settings naming other folders,
// is the player's choice and is kept. `file` (a path given on the command
// line, or null) is made independent of the folder first; returns it so, or
// null.
const char* MoveToTheDataFolder(GameFolders& folders, Game& game, const char* file,
                                char (&absolute)[FOLDER_PATH_SIZE]);

// Portable, in a folder of the player's own (one with Labyrinths, say) that
// has no Palette.txt, or no folder for the textures the Images setting
// names: the game's own are taken from `programFolder` where it has them,
// and the trace says so. The palette goes to the labyrinth list; the prefix
// the texture names are made from to `imagesFolder` (the setting itself is
// written back as it was read).
void TakeTheGamesOwnContent(const char* programFolder, Game& game, char (&imagesFolder)[FOLDER_PATH_SIZE]);

// "folders config=... data=..." in the trace: the folders in use once
// entered (both the current folder for the portable game).
void TraceFolders(const GameFolders& folders);

// --help's text: the usage, then the folders the game uses.
void HelpText(char* text, size_t size);
