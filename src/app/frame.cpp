#include "app/frame.h"

#include <cstdio>

#include "app/closing_notice.h"
#include "app/folders.h"
#include "app/frame_clock.h"
#include "app/options_follow.h"
#include "app/pad_poll.h"
#include "app/sound_spine.h"
#include "app/start_up.h"
#include "app/trace.h"
#include "game/game_flow.h"
#include "game/unfinished_run.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "render/gl_window.h"
#include "render/overlay.h"
#include "render/scene.h"
#include "render/texture_set.h"

static Game game;
static GameFolders folders;   // where the settings, options and the rest are

// What only the loop around the game knows.
struct Pacing {
    bool windowActive = false;
    OptionsFollow options;
    bool fullscreenAsked = false;   // Alt+Enter since the last frame
    // The still screen's picture on the window, by its key; false once
    // play, a focus change or a full-screen switch may have put another there.
    bool stillShown = false;
    uint64_t stillKey = 0;
};
static Pacing pacing;

Game& TheGame()
{
    return game;
}

bool IsWindowActive()
{
    return pacing.windowActive;
}

void ResetGame()
{
    ResetGameState(game);
    pacing = Pacing{};
    ResetFrameClock();
}

void NoteKey(unsigned code, bool down)
{
    NoteKeyEvent(game.keys, code, down);
}

void NoteClientSize(int32_t width, int32_t height)
{
    KeepClientSize(game.settings, width, height);
    pacing.stillShown = false;
}

// Time away from play is a pause: it ends in one tick, with no catch-up.
void NoteWindowActive(bool active)
{
    if (active != pacing.windowActive) TraceWindowActive(active);
    pacing.windowActive = active;
    NoteSoundActive(active, game.options.soundInBackground);
    NotePlayFlowing(false);
    pacing.stillShown = false;
    if (!active) ForgetKeys(game.keys);
    // No frames run meanwhile: the menu's idle time starts again on return.
    game.flow.idle.clockRunning = false;
    // The cursor travelled freely meanwhile; that travel is no look.
    if (active && IsPlaying(game)) RecentreMouse(game.mouse);
}

void NoteFullscreenToggle()
{
    pacing.fullscreenAsked = true;
}

void NoteMouseClick(int32_t x, int32_t y)
{
    NoteClickEvent(game.keys, x, y);
}

void NoteMouseWheel(int32_t notches)
{
    NoteWheelEvent(game.keys, notches);
}

bool StartGame(const CommandLine& commandLine)
{
    BeginStartUp(commandLine);
    Settings& settings = game.settings;
    // The trace is named from where the player stands, before any move.
    char tracePath[SOURCE_PATH_SIZE];
    if (commandLine.traceFile && PlatformAbsolutePath(commandLine.traceFile, tracePath, sizeof tracePath))
        OpenTraceFile(tracePath);
    char labyrinthFile[SOURCE_PATH_SIZE];
    const char* outside = MoveToTheDataFolder(folders, game, commandLine.labyrinthFile, labyrinthFile);
    TraceFolders(folders);
    game.flow.quitRequested = false;
    CheckFolderKeepsFiles(game.saveNotice);
    // The settings come first so that their folders govern this very run;
    // the stored labyrinth index is clamped once the labyrinths are counted.
    ReadSettings(settings, folders.settingsFile);
    ReadOptions(game.options, folders.optionsFile);
    pacing.options.asRead = pacing.options.applied = game.options;
    SetViewShape(double(game.options.fieldOfView), game.options.keepAspect);
    EndStartUpPart(StartUpPart::FILES);
    FindLabyrinths(game.labyrinthList, settings.labyrinthsFolder);
    EndStartUpPart(StartUpPart::LIST);
    ForgetLabyrinthHashes(game.records);
    ReadRecords(game.records.file, game.records.table);
    char programFolder[FOLDER_PATH_SIZE];
    if (folders.installed || !PlatformProgramFolder(programFolder, sizeof programFolder)) programFolder[0] = '\0';
    char imagesFolder[FOLDER_PATH_SIZE];
    TakeTheGamesOwnContent(programFolder, game, imagesFolder);
    if (!ReadTextureList("Images.txt", imagesFolder)) AddDefaultTextureNames(imagesFolder);
    ClampSelectedLabyrinth(settings, game.labyrinthList.count);
    RestartTickClock();
    EndStartUpPart(StartUpPart::FILES);

    SetClassName("Quorvel");
    if (!CreateGlWindow("Quorvel by Tavrin", settings.windowWidth, settings.windowHeight, 16, settings.fullscreen != 0))
        return false;
    if (settings.fullscreen) ResizeProjection(settings.windowWidth, settings.windowHeight);
    pacing.options.swapControl = SetSwapInterval(game.options.vsync ? 1 : 0);
    EndStartUpPart(StartUpPart::WINDOW);
    FitTextHeight(TextPixelHeight(game.options.textSize, glWindow.projectionHeight));
    EndStartUpPart(StartUpPart::FONT);
    StartFrameCount();
    if (outside) {
        StartOutsideLabyrinth(game, outside);
    } else if (ResumeUnfinishedRun(game)) {
        TraceEvents(game);
        TraceResume(game);
    }
    return true;
}

// Alt+Enter or F11, in every screen. The game goes on as it was; the
// settings file keeps what the window system granted.
static void FollowFullscreenRequest()
{
    const bool asked = pacing.fullscreenAsked || PressedFromUp(game.keys, KEY_F11);
    pacing.fullscreenAsked = false;
    if (!asked) return;
    const bool wasFullscreen = glWindow.fullscreenActive;
    ToggleFullscreen(game.settings.windowWidth, game.settings.windowHeight);
    if (glWindow.fullscreenActive == wasFullscreen) return;   // refused: no window manager offers it
    game.settings.fullscreen = glWindow.fullscreenActive ? 1 : 0;
    pacing.stillShown = false;
    // The window moved under the cursor, and the switch took its time: neither is play.
    NotePlayFlowing(false);
    if (IsPlaying(game)) RecentreMouse(game.mouse);
}

// A click is read against the page as the last frame drew it.
static void FollowPointer()
{
    const PointerEvents& pointer = game.keys.pointer;
    TakePointer(game, pointer.clicked ? PageRowAt(game, pointer.x, pointer.y) : NO_PAGE_ROW);
}

// Play draws every frame. A still screen is drawn again only when its
// picture would differ; the loop still runs at the still screens' pace, for
// the keys, the pad, the sound and the timers, but leaves the GL alone.
static void DrawChangedFrame()
{
    if (IsPlaying(game)) {
        pacing.stillShown = false;
    } else {
        const uint64_t key = StillPictureKey(game);
        // The frame that ends the game is drawn all the same, as it always was.
        if (pacing.stillShown && key == pacing.stillKey && !game.flow.quitRequested) return;
        pacing.stillShown = true;
        pacing.stillKey = key;
    }
    ReadyForPicture(game);
    DrawFrame(game);
    SwapGlBuffers();
    NotePictureSwapped(game.options);
}

bool RunFrame()
{
    StartKeyFrame(game.keys);
    PollPadForFrame(game, NowMs());
    FollowPointer();
    // A start made before this frame (the command line's) is told before its ticks.
    TraceEvents(game);
    if (IsPlaying(game)) RunDueTicks(game);
    NotePlayFlowing(IsPlaying(game));
    WatchRunFiles(game, NowMs());
    HandleFlowKeysAloud(game);
    FollowIdleTime(game, NowMs());
    FollowSaveNotice(game.saveNotice, NowMs());
    FollowFullscreenRequest();
    FollowOptions(pacing.options, game, folders.optionsFile);
    if (IsHeld(game.keys, KEY_F12)) game.flow.quitRequested = true;
    TraceEvents(game);
    TraceFrameRate();
    PlaySoundFrame(game);
    DrawChangedFrame();
    SleepOutFrame(game);
    return game.flow.quitRequested;
}

void PaintFrame()
{
    // The window shown asks for its first picture before the loop draws one:
    // that picture is the first, told after the screen it shows, and the
    // loop draws it again only if something changes meanwhile.
    if (!FirstPictureShown()) {
        TraceEvents(game);
        DrawChangedFrame();
        return;
    }
    ReadyForPicture(game);
    DrawFrame(game);
    SwapGlBuffers();
}

// However the game ends, a run in progress is kept to be resumed, with the
// settings that name its labyrinth.
static void KeepFilesAtTheEnd()
{
    NoteSaveResult(game.saveNotice, SAVED_RECORD, KeepUnfinishedRun(game));
    NoteSaveResult(game.saveNotice, SAVED_SETTINGS, WriteSettings(game.settings, folders.settingsFile));
    NoteSaveResult(game.saveNotice, SAVED_OPTIONS, KeepOptions(game.options, pacing.options.asRead, folders.optionsFile));
}

void NoteSessionEnding()
{
    TraceSessionEnding();
    KeepFilesAtTheEnd();
}

void StopGame()
{
    const uint32_t toldBefore = game.saveNotice.toldCount;
    KeepFilesAtTheEnd();
    ReleaseLabyrinth(game.labyrinth);
    ReleaseLabyrinth(game.flow.watching.saved.labyrinth);
    if (game.saveNotice.toldCount != toldBefore) ShowNoticeBeforeClosing(game);
    DestroyGlWindow();
    ClosePad();
    StopSound();
    CloseTraceFile();
}
