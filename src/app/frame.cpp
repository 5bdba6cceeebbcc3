#include "app/frame.h"

#include <cstdio>

#include "app/closing_notice.h"
#include "app/folders.h"
#include "app/pad_poll.h"
#include "app/sound_spine.h"
#include "app/start_up.h"
#include "app/trace.h"
#include "game/game_flow.h"
#include "game/tick_pacing.h"
#include "game/unfinished_run.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "render/gl_window.h"
#include "render/overlay.h"
#include "render/scene.h"
#include "render/texture_set.h"

// Nothing moves in the menus or on the solved screen unless something happens:
// they are drawn only when their picture changes, and their frames, which
// follow the keys, the pad, the sound and the timers, need come no faster
// than a screen shows them.
static const uint32_t STILL_SCREEN_FRAME_LIMIT = 60;

// Frames slower than this are played slower: catching up more at once would
// carry the player through cells between two pictures.
static const uint32_t MAX_CATCH_UP_MS = 250;

static Game game;
static GameFolders folders;   // where the settings, options and the rest are

// What only the loop around the game knows.
struct Pacing {
    TickClock tickClock = {1, 0, 0};
    // True while frames of play follow each other without a pause (menu,
    // solved screen, inactive window); only then are the ticks of a slow frame
    // caught up.
    bool playFlowing = false;
    bool windowActive = false;
    Options optionsAsRead;       // Options.ini as read or last written
    Options optionsApplied;      // what the window and GL were last fitted to
    bool swapControl = false;    // the driver lets the game set the swap interval
    bool fullscreenAsked = false;   // Alt+Enter since the last frame
    long long frameStart = 0;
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

static void StartTickClockNow()
{
    const long long frequency = PlatformCounterFrequency();
    StartTickClock(pacing.tickClock, frequency, PlatformCounter());
    pacing.playFlowing = false;
}

void ResetGame()
{
    ResetGameState(game);
    pacing = Pacing{};
    StartTickClockNow();
}

static uint32_t MaxTicksThisFrame()
{
    const uint32_t speedLimitMs = TickLengthMs(game);
    if (!pacing.playFlowing || speedLimitMs == 0 || speedLimitMs >= MAX_CATCH_UP_MS) return 1;
    return MAX_CATCH_UP_MS / speedLimitMs;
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
    pacing.playFlowing = false;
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

// Milliseconds of the counter, wrapping after 49 days (the watch allows for it).
static uint32_t NowMs()
{
    const long long ticksPerMs = PlatformCounterFrequency() / 1000;
    return uint32_t(PlatformCounter() / (ticksPerMs > 0 ? ticksPerMs : 1));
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
    pacing.optionsAsRead = game.options;
    pacing.optionsApplied = game.options;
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
    StartTickClockNow();
    EndStartUpPart(StartUpPart::FILES);

    SetClassName("Quorvel");
    if (!CreateGlWindow("Quorvel by Tavrin", settings.windowWidth, settings.windowHeight, 16, settings.fullscreen != 0))
        return false;
    if (settings.fullscreen) ResizeProjection(settings.windowWidth, settings.windowHeight);
    pacing.swapControl = SetSwapInterval(game.options.vsync ? 1 : 0);
    EndStartUpPart(StartUpPart::WINDOW);
    FitTextHeight(TextPixelHeight(game.options.textSize, glWindow.projectionHeight));
    EndStartUpPart(StartUpPart::FONT);
    pacing.frameStart = PlatformCounter();
    if (outside) {
        StartOutsideLabyrinth(game, outside);
    } else if (ResumeUnfinishedRun(game)) {
        TraceEvents(game);
        TraceResume(game);
    }
    return true;
}

// One at a time, so each tick is heard and has its line; the goal is
// checked as in one call.
static void RunDueTicks()
{
    const uint32_t ticks = TakeTicks(pacing.tickClock, PlatformCounter(), TickLengthMs(game), MaxTicksThisFrame());
    if (ticks == 0) RunPlayTicks(game, 0);
    for (uint32_t k = 0; k < ticks; ++k) {
        const Player before = game.player;
        if (RunPlayTicks(game, 1) == 0) break;
        HearTick(game, before);
        TraceTick(game);
    }
}

// An option changed on the options page shows at once; the file is written
// when the pages are left, and only if something differs from it.
static void FollowOptions()
{
    const Options& options = game.options;
    Options& applied = pacing.optionsApplied;
    if (options.fieldOfView != applied.fieldOfView || options.keepAspect != applied.keepAspect)
        SetViewShape(double(options.fieldOfView), options.keepAspect);
    if (options.vsync != applied.vsync && pacing.swapControl) SetSwapInterval(options.vsync ? 1 : 0);
    FitTextHeight(TextPixelHeight(options.textSize, glWindow.projectionHeight));
    applied = options;
    const bool onOptionPages = game.flow.screen == SCREEN_OPTIONS || game.flow.screen == SCREEN_KEYS;
    if (!onOptionPages)
        NoteSaveResult(game.saveNotice, SAVED_OPTIONS, KeepOptions(options, pacing.optionsAsRead, folders.optionsFile));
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
    pacing.playFlowing = false;
    if (IsPlaying(game)) RecentreMouse(game.mouse);
}

// Without a limit a frame gives up the processor for a millisecond, as it
// always has; with one it sleeps out the rest of its share of the second.
// The ticks follow the clock either way.
static void SleepOutFrame()
{
    uint32_t limit = game.options.frameLimit;
    if (!IsPlaying(game) && (limit == 0 || limit > STILL_SCREEN_FRAME_LIMIT)) limit = STILL_SCREEN_FRAME_LIMIT;
    const long long frequency = PlatformCounterFrequency();
    if (limit == 0 || frequency <= 0) {
        PlatformSleepMs(1);
        pacing.frameStart = PlatformCounter();
        return;
    }
    const long long end = pacing.frameStart + frequency / limit;
    long long now = PlatformCounter();
    // A sleep may last a little longer than asked: whole milliseconds only,
    // the last part left to the next frame's start.
    while (end - now >= frequency / 1000) {
        const unsigned ms = unsigned((end - now) * 1000 / frequency);
        PlatformSleepMs(ms < SOUND_TOP_UP_MS ? ms : SOUND_TOP_UP_MS);
        TopUpSound();
        now = PlatformCounter();
    }
    // A frame far behind (a window dragged, say) starts the count afresh.
    pacing.frameStart = now - end > frequency / limit ? now : end;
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
    if (IsPlaying(game)) RunDueTicks();
    pacing.playFlowing = IsPlaying(game);
    WatchRunFiles(game, NowMs());
    HandleFlowKeysAloud(game);
    FollowIdleTime(game, NowMs());
    FollowSaveNotice(game.saveNotice, NowMs());
    FollowFullscreenRequest();
    FollowOptions();
    if (IsHeld(game.keys, KEY_F12)) game.flow.quitRequested = true;
    TraceEvents(game);
    TraceFrameRate();
    PlaySoundFrame(game);
    DrawChangedFrame();
    SleepOutFrame();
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
    NoteSaveResult(game.saveNotice, SAVED_OPTIONS, KeepOptions(game.options, pacing.optionsAsRead, folders.optionsFile));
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
