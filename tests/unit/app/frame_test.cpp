#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/sound_spine.h"
#include "audio/sound.h"
#include "game/game_state.h"
#include "game/options_page.h"
#include "game/settings.h"
#include "labyrinth/labyrinth.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "render/gl_window.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include "null/null_platform.h"
#include "support/gl_fake.h"

Game& game = TheGame();

// Start-up, one frame and shutdown, driven natively in a content folder of
// the test's own.
class Spine : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path);
        // A game folder: started in one without labyrinths, textures or
        // settings, the game would go to its own (the test program's).
        std::filesystem::create_directories("Labyrinths");
        ResetGame();
        glWindow.textureNameCount = 0;
        GlFakeReset();
    }
    void TearDown() override
    {
        StopGame();
        NullSoundSetDevice(false, 0);
        std::filesystem::current_path(previous);
        glWindow.textureNameCount = 0;
        ResetGame();
    }
    static void Write(const std::string& name, const std::string& text)
    {
        std::filesystem::path path(name);
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::string Read(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    TempFolder folder;
    std::filesystem::path previous;
};

TEST_F(Spine, SettingsGovernTheFoldersOfThisVeryRun)
{
    Write("Quorvel.ini", "Images = Tex/\nLabyrinths = Mazes/\nLabyrinth = 7\nSize = 800 600\n");
    Write("Mazes/a.bmp", "not really a bitmap");
    Write("Mazes/b.png", "nor a PNG");
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(game.labyrinthList.count, 2u);
    EXPECT_STREQ(game.labyrinthList.paths[0], "Mazes/a.bmp");
    EXPECT_EQ(game.settings.selectedLabyrinth, 1u);   // clamped to the two labyrinths found
    ASSERT_EQ(glWindow.textureNameCount, 3u);
    EXPECT_STREQ(glWindow.textureNames[0], "Tex/Wall.png");
    EXPECT_STREQ(glWindow.textureNames[2], "Tex/Floor.png");
    EXPECT_FALSE(GlCallsStartingWith("glViewport(0,0,800,600)").empty());
}

// A settings file from Windows: its folders end in backslashes. Here they
// still find the labyrinths and the textures, and go back to the file as read.
TEST_F(Spine, WindowsFoldersFindTheirFilesAndAreWrittenBackAsTheyWere)
{
    Write("Quorvel.ini", "[Folders]\r\nImages = Tex\\\r\nLabyrinths = Mazes\\\r\n");
    Write("Mazes/a.BMP", "not really a bitmap");
    Write("Images.txt", "Texture (Wall, old\\Stone.png)\n");
    std::filesystem::create_directories("Tex/old");
    std::filesystem::copy_file(std::string(QUORVEL_SOURCE_DIR) + "/data/Images/Wall.png", "Tex/old/Stone.png");
    ASSERT_TRUE(StartGame());
    ASSERT_EQ(game.labyrinthList.count, 1u);
    EXPECT_STREQ(game.labyrinthList.paths[0], "Mazes/a.BMP");
    ASSERT_GE(glWindow.textureNameCount, 1u);
    EXPECT_STREQ(glWindow.textureNames[0], "Tex\\old\\Stone.png");   // kept as listed
    RunFrame();   // the textures wait for the first picture
    EXPECT_FALSE(GlCallsStartingWith("gluBuild2DMipmaps").empty()) << "the texture was never read";
    StopGame();
    const std::string written = Read("Quorvel.ini");
    EXPECT_NE(written.find("\r\nImages = Tex\\\r\nLabyrinths = Mazes\\\r\n"), std::string::npos) << written;
}

// The wall pictures wait for the first picture, unless that picture is of
// play: a labyrinth started from the command line is never drawn bare.
TEST_F(Spine, TheWallPicturesComeBeforeAFirstPictureOfPlayAndAfterAFirstMenu)
{
    const std::string data = std::string(QUORVEL_SOURCE_DIR) + "/data/";
    std::filesystem::copy_file(data + "Labyrinths/01-First-Steps.bmp", "x.bmp");
    Write("Palette.txt", Read(data + "Palette.txt"));
    std::filesystem::create_directories("Images");
    std::filesystem::copy_file(data + "Images/Wall.png", "Images/Wall.png");
    for (const bool play : {false, true}) {
        StopGame();
        ResetGame();
        glWindow.textureNameCount = 0;
        GlFakeReset();
        CommandLine commandLine;
        commandLine.labyrinthFile = play ? "x.bmp" : nullptr;
        ASSERT_TRUE(StartGame(commandLine));
        RunFrame();
        const auto first = [](const std::string& prefix) {
            return std::find_if(glCalls.begin(), glCalls.end(),
                                [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }) - glCalls.begin();
        };
        ASSERT_LT(first("gluBuild2DMipmaps"), std::ptrdiff_t(glCalls.size())) << "never uploaded, play " << play;
        EXPECT_EQ(first("gluBuild2DMipmaps") < first("glClear("), play);
    }
}

TEST_F(Spine, F12EndsTheLoopAfterADrawnFrameAndTheSettingsAreWritten)
{
    ASSERT_TRUE(StartGame());
    EXPECT_FALSE(RunFrame());
    NoteKey(KEY_F12, true);
    GlFakeReset();
    EXPECT_TRUE(RunFrame());
    EXPECT_FALSE(GlCallsStartingWith("glClear(").empty());   // the frame that saw F12 is still drawn
    StopGame();
    EXPECT_EQ(Read("Quorvel.ini"),
              "[Game]\r\nLabyrinth = 0\r\nSpeedlimit = 10\r\n\r\n[Video]\r\nFullscreen = 0\r\n\r\n"
              "[Folders]\r\nImages = Images\\\r\nLabyrinths = Labyrinths\\\r\n\r\n[Window]\r\nSize = 640 480");
}

// Alt+Enter comes from the window code, F11 as a key; each press switches
// once, whatever screen is up, and the choice is the file's at exit.
TEST_F(Spine, FullScreenSwitchesOncePerPressAndIsKeptAtExit)
{
    ASSERT_TRUE(StartGame());
    game.flow.screen = SCREEN_OPTIONS;
    NoteFullscreenToggle();
    RunFrame();
    EXPECT_TRUE(glWindow.fullscreenActive);
    EXPECT_EQ(game.settings.fullscreen, 1);
    EXPECT_EQ(game.flow.screen, SCREEN_OPTIONS) << "the switch is no key for the page";
    NoteKey(KEY_F11, true);
    RunFrame();
    EXPECT_FALSE(glWindow.fullscreenActive);
    NoteKey(KEY_F11, true);   // held: its auto-repeat switches nothing
    RunFrame();
    NoteKey(KEY_F11, true);
    RunFrame();
    EXPECT_FALSE(glWindow.fullscreenActive);
    NoteKey(KEY_F11, false);
    NoteKey(KEY_F11, true);
    RunFrame();
    EXPECT_TRUE(glWindow.fullscreenActive);
    StopGame();
    EXPECT_NE(Read("Quorvel.ini").find("Fullscreen = 1\r\n"), std::string::npos);
}

TEST_F(Spine, TheTextHeightFollowsItsOptionAndTheWindow)
{
    const struct {
        const char* textSize;
        int32_t pixels;
    } cases[] = {{"Normal", 12}, {"Large", 24}, {"FollowWindow", 24}};
    for (const auto& c : cases) {
        Write("Quorvel.ini", "Size = 640 960\n");
        Write("Options.ini", std::string("[View]\nTextSize = ") + c.textSize + "\n");
        ASSERT_TRUE(StartGame());
        RunFrame();
        EXPECT_EQ(glWindow.textHeight, c.pixels) << c.textSize;
        StopGame();
        ResetGame();
    }
}

// G keeps its choice in the player's Options.ini, and makes none of its own;
// a file of a hand's spelling is written again only once something differs.
TEST_F(Spine, TheGhostsChoiceIsKeptOnlyInAnOptionsFileThatExists)
{
    struct Case {
        const char* what;
        const char* file;   // null: none
        bool toggled;
        const char* after;  // null: no file
    };
    const Case cases[] = {
        {"no file, G pressed", nullptr, true, nullptr},
        {"a file, G pressed", "[View]\nFieldOfView = 60\n", true, "Ghost = 1\r\n"},
        {"a file with the ghost, nothing pressed", "Ghost = 1\n", false, "Ghost = 1\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("Options.ini");
        if (c.file) Write("Options.ini", c.file);
        ASSERT_TRUE(StartGame());
        RunFrame();
        if (c.toggled) game.options.ghost = !game.options.ghost;   // what G does in play
        RunFrame();
        StopGame();
        EXPECT_EQ(std::filesystem::exists("Options.ini"), c.after != nullptr) << c.what;
        if (c.after) {
            EXPECT_NE(Read("Options.ini").find(c.after), std::string::npos) << c.what << ": " << Read("Options.ini");
        }
        ResetGame();
    }
    Write("Options.ini", "Ghost = 1\n");
    ASSERT_TRUE(StartGame());
    EXPECT_TRUE(game.options.ghost);
}

// An option changed on its page shows at once, but the file waits until the
// pages are left: a player trying values out writes it once, not at each step.
TEST_F(Spine, AnOptionShowsAtOnceAndIsWrittenWhenThePagesAreLeft)
{
    Write("Quorvel.ini", "Size = 640 960\n");
    Write("Options.ini", "TextSize = Normal\n");
    ASSERT_TRUE(StartGame());
    const GameScreen pages[] = {SCREEN_OPTIONS, SCREEN_KEYS};
    for (GameScreen page : pages) {
        game.flow.screen = page;
        game.options.textSize = game.options.textSize == TEXT_LARGE ? TEXT_NORMAL : TEXT_LARGE;
        RunFrame();
        EXPECT_EQ(glWindow.textHeight, game.options.textSize == TEXT_LARGE ? 24 : 12);
        EXPECT_EQ(Read("Options.ini"), "TextSize = Normal\n");
    }
    game.flow.screen = SCREEN_OPTIONS;
    game.options.textSize = TEXT_LARGE;
    RunFrame();
    game.flow.screen = SCREEN_MAIN_MENU;
    RunFrame();
    EXPECT_NE(Read("Options.ini").find("TextSize = Large\r\n"), std::string::npos) << Read("Options.ini");
}

// The trace as a bug report shows it: the command line's start before its
// first tick, every tick numbered from the start, the screens as they change.
TEST_F(Spine, TheTraceTellsTheStartEachTickAndTheScreens)
{
    std::filesystem::copy_file(std::string(QUORVEL_SOURCE_DIR) + "/data/Labyrinths/01-First-Steps.bmp", "x.bmp");
    Write("Palette.txt", Read(std::string(QUORVEL_SOURCE_DIR) + "/data/Palette.txt"));
    CommandLine commandLine;
    commandLine.labyrinthFile = "x.bmp";
    commandLine.traceFile = "trace.txt";
    ASSERT_TRUE(StartGame(commandLine));
    for (int frame = 0; frame < 3; ++frame) {
        RunFrame();
        PlatformSleepMs(12);   // a tick or so of the clock each frame
    }
    NoteKey(KEY_ESCAPE, true);
    RunFrame();
    StopGame();

    std::istringstream lines(Read("trace.txt"));
    std::vector<std::string> events;
    std::string line;
    unsigned lastTick = 0;
    while (std::getline(lines, line)) {
        const std::string event = line.substr(0, line.find(' '));
        if (event == "sound" || event == "audio") continue;   // no sounds here, and no device
        if (event == "start_up") continue;                     // timings, told before the first frame
        if (event == "tick") {
            const unsigned n = unsigned(std::stoul(line.substr(line.find("n=") + 2)));
            EXPECT_EQ(n, lastTick + 1) << line;
            lastTick = n;
            if (events.back() == "tick") continue;
        }
        events.push_back(event == "start" || event == "screen" || event == "folders" ? line : event);
    }
    ASSERT_GE(events.size(), 6u) << Read("trace.txt");
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(events[0], "folders config=" + here + " data=" + here) << "the portable game's folder";
    EXPECT_EQ(events[1].rfind("start file=x.bmp cells=", 0), 0u) << events[1];
    EXPECT_EQ(events[2], "screen name=play");
    EXPECT_EQ(events[3], "first_frame") << "told by the frame that swapped the first picture";
    EXPECT_EQ(events[4], "tick");
    EXPECT_EQ(events.back(), "screen name=menu");
    EXPECT_GT(lastTick, 0u);
}

TEST_F(Spine, AnUnwritableTraceIsNoTrace)
{
    CommandLine commandLine;
    commandLine.traceFile = "no/such/folder/trace.txt";
    ASSERT_TRUE(StartGame(commandLine));
    EXPECT_FALSE(RunFrame());
}

TEST_F(Spine, AnImagesTxtReplacesTheDefaultTextureNames)
{
    Write("Images.txt", "Texture (Floor, Planks.png)\n");
    ASSERT_TRUE(StartGame());
    ASSERT_EQ(glWindow.textureNameCount, 1u);
    EXPECT_STREQ(glWindow.textureNames[0], "Images\\Planks.png");
}
#endif

#ifndef _WIN32
// The window's events between two frames: a tap that is over before the next
// frame still acts, once; a key held over many frames steps the menu only on
// its key-down messages.
TEST_F(Spine, ATapShorterThanAFrameCountsOnce)
{
    Write("Labyrinths/a.bmp", "x");
    Write("Labyrinths/b.bmp", "x");
    ASSERT_TRUE(StartGame());
    NoteKey(KEY_DOWN, true);
    NoteKey(KEY_DOWN, false);
    RunFrame();
    EXPECT_EQ(game.flow.menu.cursor, 1u) << "the tap moved the pointer";
    NoteKey(KEY_UP, true);
    RunFrame();
    EXPECT_EQ(game.flow.menu.cursor, 0u);
    RunFrame();
    RunFrame();
    NoteKey(KEY_DOWN, true);
    RunFrame();
    EXPECT_EQ(game.flow.menu.cursor, 1u) << "Up held, and no new key-down of its own";
    NoteKey(KEY_UP, false);
    NoteKey(KEY_DOWN, false);

    // Keys held when the window loses the focus never come up here.
    NoteKey(KEY_RETURN, true);
    NoteWindowActive(false);
    NoteWindowActive(true);
    RunFrame();
    EXPECT_FALSE(game.flow.quitRequested) << "an Enter lost with the focus does not pick \"Exit Game\"";
}

// A still menu is drawn once; then only what changes its picture, or may
// have spoilt it, draws it again.
TEST_F(Spine, AStillScreenIsDrawnOnlyWhenItsPictureChanges)
{
    Write("Labyrinths/a.bmp", "x");
    Write("Labyrinths/b.bmp", "x");
    ASSERT_TRUE(StartGame());
    const struct {
        const char* what;
        void (*event)();
        bool drawn;
    } steps[] = {
        {"the first frame", [] {}, true},
        {"nothing", [] {}, false},
        {"a tap that moves the pointer", [] { NoteKey(KEY_DOWN, true), NoteKey(KEY_DOWN, false); }, true},
        {"nothing again", [] {}, false},
        {"Down let go", [] { NoteKey(KEY_DOWN, false); }, false},
        {"a new size", [] { NoteClientSize(800, 600); }, true},
        {"the focus lost and back", [] { NoteWindowActive(false), NoteWindowActive(true); }, true},
        {"a tap back to \"New Game\"", [] { NoteKey(KEY_UP, true), NoteKey(KEY_UP, false); }, true},
        {"Enter: the list", [] { NoteKey(KEY_RETURN, true); }, true},
        {"the list left alone", [] { NoteKey(KEY_RETURN, false); }, false},
        {"F12", [] { NoteKey(KEY_F12, true); }, true},
    };
    NoteWindowActive(true);
    for (const auto& step : steps) {
        step.event();
        GlFakeReset();
        RunFrame();
        EXPECT_EQ(!GlCallsStartingWith("glClear(").empty(), step.drawn) << step.what;
    }
    EXPECT_EQ(game.flow.screen, SCREEN_LIST);
}

// The cursor travelled while the window was away: back in play that is no
// look, while in the menu the cursor stays where the player left it.
TEST_F(Spine, ActivationDuringPlayRecentresTheMouse)
{
    const PlatformRect window = {100, 50, 741, 531};   // centre (420, 290)
    PlatformFakeSetWindowRect(&window);
    std::filesystem::copy_file(std::string(QUORVEL_SOURCE_DIR) + "/data/Labyrinths/01-First-Steps.bmp", "x.bmp");
    Write("Palette.txt", Read(std::string(QUORVEL_SOURCE_DIR) + "/data/Palette.txt"));
    CommandLine commandLine;
    commandLine.labyrinthFile = "x.bmp";
    ASSERT_TRUE(StartGame(commandLine));
    NoteKey(KEY_UP, true);
    NoteWindowActive(false);
    EXPECT_FALSE(IsWindowActive());
    EXPECT_FALSE(game.keys.down[KEY_UP]) << "held keys are forgotten";
    PlatformFakeSetCursorPos(5, 7);   // the player went elsewhere
    NoteWindowActive(true);
    EXPECT_TRUE(IsWindowActive());
    int x = 0, y = 0;
    PlatformGetCursorPos(x, y);
    EXPECT_EQ(x, 420);
    EXPECT_EQ(y, 290);

    NoteKey(KEY_ESCAPE, true);   // in the menu the cursor is the player's
    RunFrame();
    PlatformFakeSetCursorPos(5, 7);
    NoteWindowActive(false);
    NoteWindowActive(true);
    PlatformGetCursorPos(x, y);
    EXPECT_EQ(x, 5);
    PlatformFakeSetWindowRect(nullptr);
}

// The bundled sounds beside the game, and a device that keeps what it is given.
static void GiveSounds()
{
    std::filesystem::copy(std::string(QUORVEL_SOURCE_DIR) + "/data/Sounds", "Sounds");
    NullSoundSetDevice(true, SOUND_RATE);
}

// Frames until the device, opened beside them, takes its first sound; false
// when it never does.
static bool DeviceFed()
{
    for (int frame = 0; frame < 1000 && NullSoundQueued().empty(); ++frame) {
        RunFrame();
        PlatformSleepMs(1);
    }
    return !NullSoundQueued().empty();
}

// Whether anything but silence was queued since the last look.
static bool Sounded()
{
    const std::vector<int16_t>& queued = NullSoundQueued();
    const bool heard = std::any_of(queued.begin(), queued.end(), [](int16_t sample) { return sample != 0; });
    NullSoundSetDevice(true, SOUND_RATE);
    return heard;
}

TEST_F(Spine, TheMenusClickWhenTheirPointerMovesOrARowIsChosen)
{
    const struct {
        const char* what;
        GameScreen screen;
        uint32_t row;
        unsigned key;
        bool heard;
    } cases[] = {
        {"the pointer moved", SCREEN_MAIN_MENU, 0, KEY_DOWN, true},
        {"the pointer at the top already", SCREEN_MAIN_MENU, 0, KEY_UP, false},
        {"Escape with no run to resume", SCREEN_MAIN_MENU, 0, KEY_ESCAPE, false},
        {"\"New Game\" chosen", SCREEN_MAIN_MENU, 0, KEY_RETURN, true},
        {"the volume turned down", SCREEN_OPTIONS, OPTION_VOLUME, KEY_LEFT, true},
        {"Enter on an action's key", SCREEN_KEYS, 0, KEY_RETURN, true},
    };
    GiveSounds();
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(DeviceFed());
    for (const auto& c : cases) {
        game.flow.screen = c.screen;
        game.flow.menu.cursor = c.row;
        for (int frame = 0; frame < 100; ++frame) {   // the last click rung out
            RunFrame();
            if (!Sounded()) break;
        }
        NoteKey(c.key, true);
        RunFrame();
        NoteKey(c.key, false);
        EXPECT_EQ(Sounded(), c.heard) << c.what;
    }
}

// Steps sound as the player walks; the window losing the focus drops what
// the device holds at once, and the sounds with it, unless the player keeps
// the sound in the background: then it plays on while the pump waits.
TEST_F(Spine, LosingTheFocusSilencesTheGameUnlessSoundPlaysInTheBackground)
{
    std::filesystem::copy_file(std::string(QUORVEL_SOURCE_DIR) + "/data/Labyrinths/01-First-Steps.bmp", "x.bmp");
    Write("Palette.txt", Read(std::string(QUORVEL_SOURCE_DIR) + "/data/Palette.txt"));
    GiveSounds();
    for (bool background : {false, true}) {
        Write("Options.ini", background ? "[Sound]\nSoundInBackground = 1\n" : "");
        CommandLine commandLine;
        commandLine.labyrinthFile = "x.bmp";
        ASSERT_TRUE(StartGame(commandLine));
        ASSERT_TRUE(DeviceFed());
        NoteWindowActive(true);
        NoteKey(KEY_UP, true);
        bool stepped = false;
        for (int frame = 0; frame < 500 && !stepped; ++frame) {
            RunFrame();
            stepped = Sounded();
            PlatformSleepMs(2);
        }
        EXPECT_TRUE(stepped) << "a step within 500 frames of walking";
        NoteWindowActive(false);
        EXPECT_EQ(NullSoundPaused(), !background);
        EXPECT_EQ(PlayBackgroundSound(), background) << "the step rings on in the background";
        StopGame();
        ResetGame();
    }
}

TEST_F(Spine, AtVolumeZeroNoDeviceIsOpenedUntilTheVolumeIsRaised)
{
    Write("Options.ini", "[Sound]\nVolume = 0\n");
    GiveSounds();
    ASSERT_TRUE(StartGame());
    for (int frame = 0; frame < 5; ++frame) RunFrame();   // a device opened meanwhile would be fed by now
    EXPECT_TRUE(NullSoundQueued().empty());
    game.flow.screen = SCREEN_OPTIONS;
    game.flow.menu.cursor = OPTION_VOLUME;
    NoteKey(KEY_RIGHT, true);
    RunFrame();
    EXPECT_EQ(game.options.volume, 10u);
    EXPECT_TRUE(DeviceFed());
}
#endif
