/*
 * Chooses between the portable and the installed layout and sets the game up in it.
 * FindGameFolders only names the folders. EnterGameFolders makes them, points the records and the
 * labyrinth search at them, and enters the content folder. MoveToTheDataFolder calls both. For the
 * portable game it then picks the folder to stay in. TakeTheGamesOwnContent takes the palette and
 * textures from the program folder, while HelpText and TraceFolders report the layout in use.
 */
#include "app/folders.h"

#include <cstdio>
#include <cstring>

#include "app/command_line.h"
#include "app/trace.h"
#include "game/game_state.h"
#include "platform/platform.h"

// The file the packages install into the content folder.
static const char INSTALLED_MARK[] = "installed";

// The folders the platform names are absolute: from the root on Linux, from
// a drive or a share on Windows.
static char SeparatorOf(const char* folder)
{
    // "/home/a" gives '/', and "C:\Games" or a share gives '\\'.
    return folder[0] == '/' ? '/' : '\\';
}

// False when the path would not fit: cut short it would name another file.
static bool JoinPath(const char* folder, const char* name, char (&out)[FOLDER_PATH_SIZE])
{
    const int length = std::snprintf(out, sizeof out, "%s%c%s", folder, SeparatorOf(folder), name);
    // snprintf returns the length it needed: 1024 or more for a 1024-byte buffer means the path
    // was cut, so the join is false.
    return length > 0 && length < int(sizeof out);
}

void FindGameFolders(GameFolders& folders)
{
    // Starts from the defaults, whose settings and options files are the relative "Quorvel.ini"
    // and "Options.ini".
    folders = GameFolders{};
    char mark[FOLDER_PATH_SIZE];
    long long size = 0, modified = 0;
    // Only the mark's presence counts; size and modified are not used. Any failure leaves the
    // portable defaults.
    if (!PlatformInstallFolder(folders.content, sizeof folders.content) ||
        !JoinPath(folders.content, INSTALLED_MARK, mark) || !PlatformFileStamp(mark, size, modified)) {
        folders = GameFolders{};
        return;
    }
    // A player without a home folder of any kind plays as from the portable package.
    if (!PlatformPlayerFolders(folders.config, folders.data, FOLDER_PATH_SIZE) ||
        !JoinPath(folders.config, "Quorvel.ini", folders.settingsFile) ||
        !JoinPath(folders.config, "Options.ini", folders.optionsFile)) {
        folders = GameFolders{};
        return;
    }
    // Installed is set only once every path has been named and has fit.
    folders.installed = true;
}

// A new player's ~/.local/share may not be there yet: each folder on the way
// is made first.
static void MakeFolderWithParents(const char* folder)
{
    char path[FOLDER_PATH_SIZE];
    // A folder too long to copy is not made at all.
    if (std::snprintf(path, sizeof path, "%s", folder) >= int(sizeof path)) return;
    // Starting at 1 keeps a leading '/' from cutting an empty name. Each separator is cut in turn
    // to make the folder up to it, so "/home/a/q" makes "/home", then "/home/a", then the full
    // path at the end.
    for (size_t k = 1; path[k] != '\0'; ++k) {
        if (path[k] != '/' && path[k] != '\\') continue;
        path[k] = '\0';
        PlatformMakeFolder(path);
        // The separator is put back as the folder's own kind, so mixed separators all become that
        // kind.
        path[k] = SeparatorOf(folder);
    }
    PlatformMakeFolder(path);
}

bool EnterGameFolders(const GameFolders& folders, Game& game)
{
    // The player folder and the records prefix are emptied first, so the portable game's records
    // and labyrinth search stay relative to the current folder.
    game.labyrinthList.playerFolder[0] = '\0';
    KeepRecordsIn(game.records, "");
    if (!folders.installed) return false;
    MakeFolderWithParents(folders.config);
    MakeFolderWithParents(folders.data);
    char own[FOLDER_PATH_SIZE];
    if (JoinPath(folders.data, "Labyrinths", own)) PlatformMakeFolder(own);
    // The records and the labyrinth search take the folder as a prefix.
    char prefix[FOLDER_PATH_SIZE];
    // Joining an empty name leaves a trailing separator: "/home/a/q" becomes "/home/a/q/".
    if (JoinPath(folders.data, "", prefix)) {
        KeepRecordsIn(game.records, prefix);
        // A prefix too long for playerFolder leaves the folder empty, though the records still
        // take the prefix.
        if (std::strlen(prefix) < LABYRINTH_PATH_SIZE)
            std::memcpy(game.labyrinthList.playerFolder, prefix, std::strlen(prefix) + 1);
    }
    // The content folder becomes current, so the bundled files are read by their relative names.
    PlatformChangeFolder(folders.content);
    return true;
}

static bool IsFromTheRoot(const char* path)
{
    // A path counts as from the root when it starts with a separator or has a drive's colon
    // second, as in "C:".
    return path[0] == '/' || path[0] == '\\' || (path[0] != '\0' && path[1] == ':');
}

void TakeTheGamesOwnContent(const char* programFolder, Game& game, char (&imagesFolder)[FOLDER_PATH_SIZE])
{
    LabyrinthList& list = game.labyrinthList;
    const char* images = game.settings.imagesFolder;
    std::snprintf(imagesFolder, sizeof imagesFolder, "%s", images);
    std::snprintf(list.palette, sizeof list.palette, "Palette.txt");
    // Without a program folder (installed, or not known), the images setting and "Palette.txt" are
    // kept as they are.
    if (!programFolder || programFolder[0] == '\0') return;
    long long size = 0, modified = 0;
    char own[FOLDER_PATH_SIZE];
    // The game's palette is taken only when the current folder has none, the program folder has
    // one, and its path fits the list's palette field.
    if (!PlatformFileStamp("Palette.txt", size, modified) && JoinPath(programFolder, "Palette.txt", own) &&
        PlatformFileStamp(own, size, modified) && std::strlen(own) < sizeof list.palette) {
        std::memcpy(list.palette, own, std::strlen(own) + 1);
        Trace("game_content palette=%s", own);
    }
    // A value without a folder part names files beside the game: nothing to miss.
    const size_t folderLength = FolderPartLength(images);
    // An images setting that names an absolute folder is kept as it stands.
    if (folderLength == 0 || IsFromTheRoot(images)) return;
    char here[FOLDER_PATH_SIZE];
    std::snprintf(here, sizeof here, "%.*s", int(folderLength), images);
    PlatformLocalPath(here);
    // The setting is kept when its folder exists here, when the program folder lacks it, or when
    // the path would not fit.
    if (PlatformIsFolder(here) || !JoinPath(programFolder, here, own) || !PlatformIsFolder(own)) return;
    if (!JoinPath(programFolder, images, own)) return;
    // The whole setting joined to the program folder becomes the texture prefix, while
    // game.settings.imagesFolder itself is unchanged.
    std::memcpy(imagesFolder, own, sizeof own);
    Trace("game_content images=%s", imagesFolder);
}

// The current folder without the "." it was named by.
static void CurrentFolder(char (&folder)[FOLDER_PATH_SIZE])
{
    // When no absolute path can be had, the folder stays ".".
    if (!PlatformAbsolutePath(".", folder, sizeof folder)) {
        std::snprintf(folder, sizeof folder, ".");
        return;
    }
    const size_t length = std::strlen(folder);
    // "/home/a/." becomes "/home/a". The length check keeps a short value such as "." itself.
    if (length > 2 && folder[length - 1] == '.' && (folder[length - 2] == '/' || folder[length - 2] == '\\'))
        folder[length - 2] = '\0';
}

void TraceFolders(const GameFolders& folders)
{
    if (!TraceOpen()) return;
    if (folders.installed) {
        Trace("folders config=%s data=%s", folders.config, folders.data);
        return;
    }
    char here[FOLDER_PATH_SIZE];
    CurrentFolder(here);
    // The portable game keeps its config and data in the current folder, so both are traced as
    // that folder.
    Trace("folders config=%s data=%s", here, here);
}

static void DescribeFolders(const GameFolders& folders, char* text, size_t size)
{
    if (folders.installed) {
        std::snprintf(text, size,
                      "Installed: the bundled labyrinths, textures and palette are read from\n"
                      "  %s\n"
                      "Your settings (Quorvel.ini, Options.ini) are kept in\n"
                      "  %s\n"
                      "your best times (Records.txt), replays (Replays) and your own labyrinths\n"
                      "(Labyrinths, listed after the bundled ones) in\n"
                      "  %s\n",
                      folders.content, folders.config, folders.data);
        return;
    }
    char own[FOLDER_PATH_SIZE];
    if (!PlatformProgramFolder(own, sizeof own)) std::snprintf(own, sizeof own, "(unknown)");
    std::snprintf(text, size,
                  "Portable: the game keeps its files (Quorvel.ini, Options.ini, Records.txt,\n"
                  "Replays) with its labyrinths, in the folder it is started from when that\n"
                  "holds Labyrinths, Images or Quorvel.ini, else in its own folder\n"
                  "  %s\n",
                  own);
}

void HelpText(char* text, size_t size)
{
    GameFolders folders;
    FindGameFolders(folders);
    // The folders' description goes after the usage only when the usage fit, and it fills the
    // space left in text.
    const int length = std::snprintf(text, size, "%s\n", USAGE_TEXT);
    if (length > 0 && size_t(length) < size) DescribeFolders(folders, text + length, size - size_t(length));
}

const char* MoveToTheDataFolder(GameFolders& folders, Game& game, const char* file, char (&absolute)[FOLDER_PATH_SIZE])
{
    // The file is made absolute before any folder change, so a relative name resolves against the
    // starting folder. On failure, an empty string is returned, not null.
    if (file && !PlatformAbsolutePath(file, absolute, sizeof absolute)) absolute[0] = '\0';
    // The installed game goes where it was installed, wherever it is started.
    FindGameFolders(folders);
    if (EnterGameFolders(folders, game)) return file ? absolute : nullptr;
    long long size = 0, modified = 0;
    // When portable, settingsFile is still the relative "Quorvel.ini", so this checks the current
    // folder.
    const bool settingsHere = PlatformFileStamp(folders.settingsFile, size, modified);
    // The current folder is kept when it holds Labyrinths, Images or Quorvel.ini. Otherwise the
    // program folder is entered, when it can be named.
    if (!PlatformIsFolder("Labyrinths") && !PlatformIsFolder("Images") && !settingsHere) {
        char folder[FOLDER_PATH_SIZE];
        if (PlatformProgramFolder(folder, sizeof folder)) PlatformChangeFolder(folder);
    }
    return file ? absolute : nullptr;
}
