#include "game/game_flow.h"

#include <cstdio>
#include <utility>

#include "game/options_page.h"
#include "game/race.h"
#include "game/unfinished_run.h"
#include "platform/keys.h"
#include "platform/platform.h"

static const unsigned SOLVED_KEYS[SOLVED_KEY_COUNT] = {KEY_RETURN, KEY_SPACE, KEY_ESCAPE};

void ResetGameState(Game& game)
{
    ReleaseLabyrinth(game.labyrinth);
    ReleaseLabyrinth(game.flow.watching.saved.labyrinth);
    game.settings = Settings{};
    game.options = Options{};
    game.keys = KeyState{};
    game.pad = PadInput{};
    game.flow = FlowState{};
    game.player = Player{};
    game.mouse = MouseLook{};
    game.labyrinthList.count = 0;
    game.listTitles = ListTitles{};
    std::snprintf(game.labyrinthList.palette, sizeof game.labyrinthList.palette, "Palette.txt");
    game.labyrinth.palette = Palette{};
    game.records.table.count = 0;
    ForgetLabyrinthHashes(game.records);
    game.map = WalkedMap{};
    game.saveNotice = SaveNotice{};
}

// Light, fog and the clear colour follow the screen where the frame is drawn;
// here only the cursor changes.
void EnterPlayView()
{
    PlatformShowCursor(false);
}

void EnterMenuView()
{
    PlatformShowCursor(true);
}

bool StartLabyrinth(Game& game, const LabyrinthSource& source)
{
    const LabyrinthRefusal refusal = StartRun(game, source);
    if (Refused(refusal)) {
        SayNotLoaded(game.flow, game.keys, SourceName(source), LabyrinthRefusalText(refusal));
        return false;
    }
    // A new run: the one kept unfinished is over.
    DropUnfinishedRun(game);
    // The settings' index keeps naming a labyrinth of the list.
    if (source.listed) game.settings.selectedLabyrinth = source.listIndex;
    EnterPlayView();
    return true;
}

bool StartListedLabyrinth(Game& game, uint32_t index)
{
    LabyrinthSource source;
    return SourceFromList(game.labyrinthList, game.settings, index, source) && StartLabyrinth(game, source);
}

bool StartOutsideLabyrinth(Game& game, const char* path)
{
    if (IsReplayFile(path)) return StartRace(game, path);
    LabyrinthSource source;
    if (!SourceFromPath(path, game.labyrinthList.palette, source)) {
        std::snprintf(game.flow.message.text, sizeof game.flow.message.text,
                      "Cannot load %.40s...: the path is too long", path);
        return false;
    }
    return StartLabyrinth(game, source);
}

// The labyrinth the player last chose: one from outside the list, or the
// list's selected row.
static bool CurrentSource(const Game& game, LabyrinthSource& source)
{
    if (game.flow.source.picture[0] != '\0' && !game.flow.source.listed) {
        source = game.flow.source;
        return true;
    }
    return SourceFromList(game.labyrinthList, game.settings, game.settings.selectedLabyrinth, source);
}

void FinishLabyrinth(Game& game)
{
    RunState& run = game.flow.run;
    SettlePar(run);
    KeepRunRecord(game);
    for (unsigned k = 0; k < SOLVED_KEY_COUNT; ++k) run.solvedKeyHeldOver[k] = IsHeld(game.keys, SOLVED_KEYS[k]);
    game.flow.screen = SCREEN_SOLVED;
    game.flow.labyrinthInProgress = false;
    DropUnfinishedRun(game);
    EnterMenuView();
}

// Back where the watching began, with the player's own run as it was left.
static void EndWatching(Game& game)
{
    FlowState& flow = game.flow;
    flow.screen = flow.watching.returnTo;
    flow.watching.active = false;
    flow.watching.autopilot = false;
    flow.watching.run.ticks.clear();
    TakeRunBack(game);
    EnterMenuView();
}

// The best run of the source's labyrinth (its hash as known), from its
// start, as it was played. The player's own run waits aside meanwhile.
static bool StartWatching(Game& game, const LabyrinthSource& source, GameScreen from)
{
    Replay replay;
    if (!ReadBestRun(game.records.replayFolder, source.hash, replay)) return false;
    PutRunAside(game);
    const LabyrinthRefusal refusal = StartRun(game, source);
    // A picture changed on disk since its hash was taken is no longer the one that was run.
    if (Refused(refusal) || game.flow.source.hash != replay.labyrinthHash) {
        TakeRunBack(game);
        game.flow.screen = from;
        if (Refused(refusal))
            SayNotLoaded(game.flow, game.keys, SourceName(source), LabyrinthRefusalText(refusal));
        return false;
    }
    BeginWatching(game.flow.watching, std::move(replay), from, false);
    EnterPlayView();
    return true;
}

static void StartWatchingListRow(Game& game, uint32_t index)
{
    LabyrinthSource source;
    if (!SourceFromList(game.labyrinthList, game.settings, index, source)) return;
    HashLabyrinths(game.records, game.labyrinthList, index, 1);
    source.hash = game.records.labyrinthHashes[index];
    StartWatching(game, source, SCREEN_LIST);
}

uint32_t RunPlayTicks(Game& game, uint32_t ticks)
{
    if (!IsPlaying(game)) return 0;
    SettleParWhenFound(game.flow.run);
    uint32_t ran = 0;
    const RunOutcome outcome = RunTicks(game, ticks, ran);
    AdvanceGhost(game.flow.run, game.labyrinth, game.settings.speedLimitMs);
    if (outcome == RunOutcome::GOAL && !game.flow.watching.active)
        FinishLabyrinth(game);
    else if (outcome != RunOutcome::GOING_ON)
        EndWatching(game);   // at the goal, or its ticks ran out short of it
    return ran;
}

// Enter, Space or Escape leave the solved screen for the next labyrinth. The
// press is not taken, so an Escape goes on to open the menu over the new
// labyrinth. Returns false when the frame's key handling is over.
static bool HandleSolvedKeys(Game& game)
{
    FlowState& flow = game.flow;
    if (TakePress(game.keys, KEY_WATCH)) {
        StartWatching(game, flow.source, SCREEN_SOLVED);
        return false;
    }
    bool* heldOver = flow.run.solvedKeyHeldOver;
    bool pressed = false;
    for (unsigned k = 0; k < SOLVED_KEY_COUNT; ++k) {
        const unsigned code = SOLVED_KEYS[k];
        // A key held over from play counts again once it has been let go,
        // even if it went down anew within the same frame; its auto-repeat
        // just before the release never does.
        if (heldOver[k]) {
            if (!PressedFromUp(game.keys, code) && IsHeld(game.keys, code)) continue;
            heldOver[k] = false;
            if (!PressedFromUp(game.keys, code)) continue;
        }
        if (WentDown(game.keys, code)) pressed = true;
    }
    if (!pressed) return true;
    // An Escape still held from before the goal must not open the menu over
    // the next labyrinth either.
    for (unsigned k = 0; k < SOLVED_KEY_COUNT; ++k) {
        if (heldOver[k]) TakePress(game.keys, SOLVED_KEYS[k]);
        heldOver[k] = false;
    }

    // A labyrinth from outside the list is played again.
    if (!flow.source.listed && StartLabyrinth(game, flow.source)) return true;
    uint32_t next = game.settings.selectedLabyrinth + 1;
    if (next >= game.labyrinthList.count) next = 0;
    if (flow.source.listed && StartListedLabyrinth(game, next)) return true;

    // The next labyrinth could not be started: fall back on the main menu,
    // which says why. The press is used up here, or it would go on to act on
    // "New Game".
    flow.screen = SCREEN_MAIN_MENU;
    flow.menu.cursor = MAIN_MENU_NEW_GAME;
    for (unsigned code : SOLVED_KEYS) TakePress(game.keys, code);
    return false;
}

static void HandleReloadKey(Game& game)
{
    if (!IsPlaying(game) && !IsInMenu(game)) return;
    if (!TakeAction(game.keys, game.options.bindings, ACTION_RELOAD)) return;
    if (!IsPlaying(game)) {
        SearchLabyrinthsAgain(game);
        return;
    }
    const LabyrinthRefusal refusal = ReloadRun(game);
    if (Refused(refusal))
        SayNotLoaded(game.flow, game.keys, SourceName(game.flow.source), LabyrinthRefusalText(refusal));
}

// The failed-load message stays until a key goes down that was not held when
// it appeared; the keys under it leave that set once let go.
static void ClearMessageOnKeyPress(LoadMessage& message, const KeyState& keys)
{
    if (message.text[0] == '\0') return;
    for (unsigned code = 0; code < KEY_CODES; ++code) {
        if (message.keysUnder[code]) {
            if (!PressedFromUp(keys, code) && IsHeld(keys, code)) continue;
            message.keysUnder[code] = false;
            if (!PressedFromUp(keys, code)) continue;
        }
        if (WentDown(keys, code)) {
            message.text[0] = '\0';
            return;
        }
    }
}

// Any key ends the watching, and does nothing else.
static void HandleWatchingKeys(Game& game)
{
    for (unsigned code = 0; code < KEY_CODES; ++code) {
        if (!PressedFromUp(game.keys, code)) continue;
        EndWatching(game);
        for (unsigned other = 0; other < KEY_CODES; ++other) TakePress(game.keys, other);
        return;
    }
}

// Returns true when play goes on this frame; Escape opens the main menu.
static bool HandlePlayKeys(Game& game)
{
    const KeyBindings& bindings = game.options.bindings;
    if (TakeAction(game.keys, bindings, ACTION_MAP)) game.map.mapShown = !game.map.mapShown;
    if (TakeAction(game.keys, bindings, ACTION_COMPASS)) game.options.compass = !game.options.compass;
    // Part of the next tick's input, so that a replay drops it where this run did.
    if (TakeAction(game.keys, bindings, ACTION_MARKER)) game.flow.run.markerAsked = true;
    if (!IsBound(bindings, KEY_GHOST) && TakePress(game.keys, KEY_GHOST)) game.options.ghost = !game.options.ghost;
    if (!IsBound(bindings, KEY_HINT) && TakePress(game.keys, KEY_HINT))
        ShowHint(game.flow.run, game.labyrinth, game.player, game.settings.speedLimitMs);
    if (!TakePress(game.keys, KEY_ESCAPE)) return true;
    EnterMenuView();
    game.flow.screen = SCREEN_MAIN_MENU;
    return false;
}

// Play goes on where it was left. The cursor may have travelled far
// meanwhile, so mouse look starts again from the middle of the window.
static void ResumePlay(Game& game)
{
    EnterPlayView();
    RecentreMouse(game.mouse);
    game.flow.screen = SCREEN_PLAY;
}

// F1 opens the key card over play or a menu (not while the key page waits
// for a key to bind); F1 or Escape closes it again, and nothing else acts
// under it. Returns true when the frame's keys are done.
static bool HandleKeyCardKeys(Game& game)
{
    FlowState& flow = game.flow;
    if (flow.screen == SCREEN_KEY_CARD) {
        if (!TakePress(game.keys, KEY_F1) && !TakePress(game.keys, KEY_ESCAPE)) return true;
        if (flow.keyCardOver == SCREEN_PLAY)
            ResumePlay(game);
        else
            flow.screen = flow.keyCardOver;
        return true;
    }
    const bool onAPage = IsPlaying(game) || IsInMenu(game) || flow.screen == SCREEN_OPTIONS ||
                         (flow.screen == SCREEN_KEYS && !flow.menu.awaitingKey);
    if (!onAPage || !TakePress(game.keys, KEY_F1)) return false;
    if (IsPlaying(game)) EnterMenuView();
    flow.keyCardOver = flow.screen;
    flow.screen = SCREEN_KEY_CARD;
    return true;
}

static void CarryOut(Game& game, const MenuChoice& choice)
{
    switch (choice.request) {
    case MENU_NOTHING: break;
    case MENU_START: StartListedLabyrinth(game, choice.index); break;
    case MENU_WATCH: StartWatchingListRow(game, choice.index); break;
    case MENU_RESUME: ResumePlay(game); break;
    case MENU_QUIT: game.flow.quitRequested = true; break;
    }
}

void HandleFlowKeys(Game& game)
{
    FlowState& flow = game.flow;
    if (flow.watching.active) {
        HandleWatchingKeys(game);
        return;
    }
    ClearMessageOnKeyPress(flow.message, game.keys);
    if (HandleKeyCardKeys(game)) return;
    HandleReloadKey(game);
    if (flow.screen == SCREEN_SOLVED && !HandleSolvedKeys(game)) return;
    if (IsPlaying(game) && HandlePlayKeys(game)) return;

    MenuChoice choice;
    if (flow.screen == SCREEN_LIST)
        choice = HandleListKeys(flow, game.keys, game.labyrinthList.count);
    else if (flow.screen == SCREEN_MAIN_MENU)
        choice = HandleMainMenuKeys(flow, game.keys, game.settings.selectedLabyrinth);
    else if (flow.screen == SCREEN_OPTIONS)
        HandleOptionsKeys(game);
    else if (flow.screen == SCREEN_KEYS)
        HandleKeyPageKeys(game);
    CarryOut(game, choice);
    // The names of the rows shown and their best times need the files' titles and hashes.
    if (flow.screen == SCREEN_LIST) {
        ReadListTitles(game.listTitles, game.records, game.labyrinthList, game.settings, flow.menu.listScroll,
                       LIST_ROWS);
        HashLabyrinths(game.records, game.labyrinthList, flow.menu.listScroll, LIST_ROWS);
    }
}

// Walks the current labyrinth, or the first, along its shortest route, as a
// watched run: the player's own run waits aside, and any key ends it.
static void StartAutopilot(Game& game)
{
    LabyrinthSource current;
    LabyrinthSource first;
    const bool hasCurrent = CurrentSource(game, current);
    PutRunAside(game);
    bool started = hasCurrent && !Refused(StartRun(game, current));
    const bool currentIsFirst = hasCurrent && current.listed && current.listIndex == 0;
    if (!started && !currentIsFirst && SourceFromList(game.labyrinthList, game.settings, 0, first))
        started = !Refused(StartRun(game, first));
    Replay plan;
    if (!started || !PlanAttractRun(game.labyrinth, game.player, game.settings.speedLimitMs, plan)) {
        TakeRunBack(game);
        game.flow.screen = SCREEN_MAIN_MENU;
        return;
    }
    BeginWatching(game.flow.watching, std::move(plan), SCREEN_MAIN_MENU, true);
    EnterPlayView();
}

void FollowIdleTime(Game& game, uint32_t nowMs)
{
    FlowState& flow = game.flow;
    if (!IdleTimeIsUp(flow.idle, game.keys, flow.screen == SCREEN_MAIN_MENU, nowMs)) return;
    // A run waiting to be resumed is the player's to go on with.
    if (flow.labyrinthInProgress) return;
    flow.idle.sinceMs = nowMs;
    StartAutopilot(game);
}
