// The file calls behind the command line, the game's own folder and the
// save watch, on each platform (natively and under Wine).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "labyrinth/text_lines.h"
#include "platform/platform.h"
#include "support/temp_folder.h"

namespace {

// Each test runs inside its own temporary folder as the working folder, so relative names such as
// "file.txt" are created there.
class PlatformFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the change so that TearDown can restore it for the tests that follow.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path);
    }
    void TearDown() override { std::filesystem::current_path(previous); }
    TempFolder folder;
    std::filesystem::path previous;
};

TEST_F(PlatformFiles, FoldersAbsolutePathsAndTheProgramsFolder)
{
    std::filesystem::create_directory("Labyrinths");
    std::ofstream("file.txt") << "x";
    EXPECT_TRUE(PlatformIsFolder("Labyrinths"));
    EXPECT_FALSE(PlatformIsFolder("file.txt"));
    EXPECT_FALSE(PlatformIsFolder("missing"));

    // 1024 bytes leaves room for the temporary folder's path; the small buffers below check the
    // refusal instead.
    char absolute[1024];
    ASSERT_TRUE(PlatformAbsolutePath("file.txt", absolute, sizeof absolute));
    EXPECT_TRUE(std::filesystem::equivalent(absolute, folder.path / "file.txt")) << absolute;
    char tiny[4];
    // Four bytes cannot hold the whole path, so the call must fail rather than return a truncated
    // one.
    EXPECT_FALSE(PlatformAbsolutePath("file.txt", tiny, sizeof tiny)) << "cut short is no path";

    char program[1024];
    ASSERT_TRUE(PlatformProgramFolder(program, sizeof program));
    EXPECT_TRUE(PlatformIsFolder(program)) << program;
    EXPECT_FALSE(PlatformProgramFolder(program, 4));

    // Run last because the earlier checks resolve relative names against the temporary folder.
    // TearDown restores the working folder afterwards.
    ASSERT_TRUE(PlatformChangeFolder("Labyrinths"));
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), folder.path / "Labyrinths"));
    EXPECT_FALSE(PlatformChangeFolder("no such folder"));
}

TEST_F(PlatformFiles, AStampFollowsTheFileWithoutOpeningIt)
{
    long long size = -1, modified = -1;
    EXPECT_FALSE(PlatformFileStamp("missing.png", size, modified));
    std::filesystem::create_directory("folder.png");
    // A folder whose name ends in .png must still be refused, so only regular files get a stamp.
    EXPECT_FALSE(PlatformFileStamp("folder.png", size, modified)) << "a folder is no picture";

    std::ofstream("a.png", std::ios::binary) << "12345";
    ASSERT_TRUE(PlatformFileStamp("a.png", size, modified));
    EXPECT_EQ(size, 5);
    const long long firstModified = modified;
    // Moves the write time 3 seconds later without touching the contents. Only the modified value
    // can then tell the two saves apart, since the size stays 5.
    std::filesystem::last_write_time("a.png", std::filesystem::last_write_time("a.png") + std::chrono::seconds(3));
    ASSERT_TRUE(PlatformFileStamp("a.png", size, modified));
    EXPECT_EQ(size, 5);
    EXPECT_NE(modified, firstModified) << "the same size saved again still counts";
}

// A name outside any code page, in the game's UTF-8, through every file call.
TEST_F(PlatformFiles, NamesBeyondAsciiAreFoundOpenedAndReplaced)
{
    const std::string name = "\xC3\x89t\xC3\xA9-\xE8\xBF\xB7\xE8\xB7\xAF.png";   // Été-迷路.png
    // Written under a .tmp name and then moved over the final name, so both the open and the
    // replace handle the non-ASCII name.
    std::FILE* file = PlatformOpenFile((name + ".tmp").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("pixels", file);
    std::fclose(file);
    ASSERT_TRUE(PlatformReplaceFile((name + ".tmp").c_str(), name.c_str()));

    std::vector<std::string> found;
    // The lambda captures nothing, so it can be passed as a plain callback. The result vector
    // reaches it through the void* argument.
    PlatformFindFiles("*.png", [](const char* fileName, void* seen) {
        static_cast<std::vector<std::string>*>(seen)->push_back(fileName);
        return true;
    }, &found);
    // Exactly one match, and its name comes back byte for byte in the same UTF-8 it was written
    // in.
    EXPECT_EQ(found, std::vector<std::string>{name});
    long long size = 0, modified = 0;
    EXPECT_TRUE(PlatformFileStamp(name.c_str(), size, modified));
    EXPECT_EQ(size, 6);
    char absolute[1024];
    // The absolute form is opened as well, so the folder part of the path goes through the same
    // name handling as the file name.
    ASSERT_TRUE(PlatformAbsolutePath(name.c_str(), absolute, sizeof absolute));
    file = PlatformOpenFile(absolute, "rb");
    ASSERT_NE(file, nullptr) << absolute;
    // Zero-filled and larger than the 6 bytes read, so the text stays terminated for EXPECT_STREQ.
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 6u);
    std::fclose(file);
    EXPECT_STREQ(text, "pixels");

    // A write that fails takes its temporary file with it, by its wide name too.
    const TextFileWriter failing = [](std::FILE* out, const void*) { return std::fputs("half", out) >= 0 && false; };
    // The writer puts out "half" and then reports failure. ReplaceTextFile must return OTHER and
    // leave the existing file as it was.
    EXPECT_EQ(ReplaceTextFile(name.c_str(), failing, nullptr), WriteRefusal::OTHER);
    EXPECT_FALSE(PlatformFileStamp((name + ".tmp").c_str(), size, modified)) << "the temporary file goes";
    EXPECT_TRUE(PlatformFileStamp(name.c_str(), size, modified) && size == 6) << "the old file stays";
}

// An installed game's content is found from the program; the player's files
// go where the system keeps each player's settings and data.
TEST_F(PlatformFiles, TheInstallFolderAndThePlayersFolders)
{
    char program[1024], install[1024], config[1024], data[1024];
    ASSERT_TRUE(PlatformProgramFolder(program, sizeof program));
    ASSERT_TRUE(PlatformInstallFolder(install, sizeof install));
    // Eight bytes is too short for either folder, so the call must fail.
    EXPECT_FALSE(PlatformPlayerFolders(config, data, 8)) << "cut short is no folder";
#ifdef _WIN32
    // On Windows the content sits beside the program, and the config and data folders are one and
    // the same under APPDATA.
    EXPECT_STREQ(install, program);
    ASSERT_TRUE(PlatformPlayerFolders(config, data, sizeof config));
    EXPECT_EQ(std::string(config), std::string(std::getenv("APPDATA")) + "\\Quorvel");
    EXPECT_STREQ(data, config);
#else
    // Elsewhere the content sits under the parent of the program's folder. For example, a program
    // in /usr/bin gives /usr/share/games/quorvel.
    EXPECT_EQ(std::string(install), std::filesystem::path(program).parent_path().string() + "/share/games/quorvel");
    struct Case {
        const char* what;
        const char* configHome;   // null: unset
        const char* dataHome;
        const char* config;
        const char* data;
    };
    const Case cases[] = {
        {"the XDG folders", "/x/config", "/x/data", "/x/config/quorvel", "/x/data/quorvel"},
        {"unset: under the home folder", nullptr, nullptr, "/home/p/.config/quorvel", "/home/p/.local/share/quorvel"},
        {"empty or relative: ignored", "", "x/data", "/home/p/.config/quorvel", "/home/p/.local/share/quorvel"},
    };
    // Copies are taken with strdup because the pointer getenv returns may not survive a later
    // setenv. A null copy records that the variable was unset.
    std::vector<std::pair<const char*, const char*>> before;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        before.emplace_back(name, std::getenv(name) ? strdup(std::getenv(name)) : nullptr);
    // A fixed HOME makes the fallback paths predictable.
    setenv("HOME", "/home/p", 1);
    for (const Case& c : cases) {
        // A null case value unsets the variable, so the "unset" row really tests the fallback.
        for (auto [name, value] : {std::pair{"XDG_CONFIG_HOME", c.configHome}, std::pair{"XDG_DATA_HOME", c.dataHome}}) {
            if (value) setenv(name, value, 1); else unsetenv(name);
        }
        ASSERT_TRUE(PlatformPlayerFolders(config, data, sizeof config)) << c.what;
        EXPECT_STREQ(config, c.config) << c.what;
        EXPECT_STREQ(data, c.data) << c.what;
    }
    // Puts each variable back as it was and frees its copy. Freeing a null copy does nothing.
    for (auto [name, value] : before) {
        if (value) setenv(name, value, 1); else unsetenv(name);
        std::free(const_cast<char*>(value));
    }
#endif
}

}  // namespace

#ifdef _WIN32
#include <windows.h>

// Windows counts ShowCursor calls: the game's call leaves the cursor hidden or
// shown whatever the count was before.
TEST(PlatformCursor, EndsHiddenOrShownWhateverTheCount)
{
    const struct {
        int before;
        bool shown;
    } cases[] = {{0, false}, {3, false}, {-1, false}, {-6, true}, {-1, true}, {0, true}, {4, true}};
    for (const auto& c : cases) {
        // ShowCursor returns the new count. One call up and one down leave the count unchanged
        // while reading its value.
        ShowCursor(TRUE);
        int count = ShowCursor(FALSE);
        while (count < c.before) count = ShowCursor(TRUE);
        while (count > c.before) count = ShowCursor(FALSE);
        PlatformShowCursor(c.shown);
        // The probe lowers the count by one, so adding one gives the count PlatformShowCursor left
        // behind. The next ShowCursor(TRUE) undoes the probe. A count of 0 or more means the
        // cursor is shown.
        const int after = ShowCursor(FALSE) + 1;
        ShowCursor(TRUE);
        EXPECT_EQ(after >= 0, c.shown) << "from " << c.before;
    }
}
#endif
