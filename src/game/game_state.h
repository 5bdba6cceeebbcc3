// The game as one value: each part written by the module named beside it,
// read by whoever needs it. The app keeps the one instance of the process
// and hands it by reference to the game flow and the drawing code; tests make
// their own.
#pragma once
#include <cstdint>
#include <vector>

#include "game/controls.h"
#include "game/file_watch.h"
#include "game/labyrinth_source.h"
#include "game/input.h"
#include "game/list_titles.h"
#include "game/markers.h"
#include "game/movement.h"
#include "game/options.h"
#include "game/pad.h"
#include "game/par_search.h"
#include "game/records.h"
#include "game/replay.h"
#include "game/save_notice.h"
#include "game/settings.h"
#include "game/walked_map.h"
#include "labyrinth/labyrinth.h"
#include "labyrinth/route.h"

// What the player sees, one screen at a time.
enum GameScreen {
    SCREEN_MAIN_MENU,   // "New Game", "Exit Game"
    SCREEN_LIST,        // the labyrinth list
    SCREEN_PLAY,        // the 3D view; ticks run
    SCREEN_SOLVED,      // "Labyrinth solved!"
    SCREEN_OPTIONS,     // the player's options, from the main menu
    SCREEN_KEYS,        // the keys of each action, from the options
    SCREEN_KEY_CARD,    // F1: every key on one page, over the menus or play
};

// Rows of the main menu.
const uint32_t MAIN_MENU_NEW_GAME = 0;
const uint32_t MAIN_MENU_OPTIONS = 1;
const uint32_t MAIN_MENU_EXIT_GAME = 2;

// Keys of the solved screen: Enter, Space and Escape.
const unsigned SOLVED_KEY_COUNT = 3;

// The pointers of the menus, kept while the game runs: each page opens
// where the flow puts it, and Escape from play finds the main menu's row.
struct MenuState {
    uint32_t cursor = 0;        // the pointed row: of the main menu, the list window, the options or the keys
    uint32_t listScroll = 0;    // labyrinth shown in the list window's first row
    uint32_t keySlot = 0;       // on the key page: the first or second key of the row, or its pad button
    bool awaitingKey = false;   // on the key page: the next key pressed is bound
};

// The best run's ghost beside the player's: where it stood at the same
// moment of its own run. No ticks without a best run. A race shows
// someone's run instead, whatever the options say of the ghost.
const unsigned RACER_NAME_SIZE = 128;
struct GhostState {
    Replay best;
    Player pose;
    uint32_t tick = 0;
    bool racing = false;
    char racer[RACER_NAME_SIZE] = {};   // the runner's name, or the replay file's
    std::vector<MarkerCell> markers;    // the best run's, as far as it has come
};

// H in play: the next cells of the shortest route, on the map until the run
// reaches untilTick.
struct HintState {
    std::vector<RouteCell> cells;
    uint32_t untilTick = 0;
};

// One run of one labyrinth, from its start to the next start: each start
// replaces it whole.
struct RunState {
    uint32_t solveTimeMs = 0;   // play time, counted as speedLimitMs per tick
    uint32_t ticks = 0;         // ticks run since the start
    TickInput lastInput = {0, 0, 0};   // what its last tick ran with, for the sound of that tick
    std::vector<MarkerCell> markers;   // dropped by its ticks
    bool markerAsked = false;          // the marker key went down: the next tick drops or takes one
    // The par is searched for as play begins and settled by SettlePar; the
    // best time and whether this run set it are known once it is solved.
    uint32_t parMs = NO_TIME;
    ParSearch parSearch;
    GoalReach goalReach = GoalReach::UNKNOWN;
    // Why searching is in vain ("no goal cell"), said over the scene until
    // the run's time reaches noticeUntilMs; null when nothing is.
    const char* notice = nullptr;
    uint32_t noticeUntilMs = 0;
    uint32_t bestMs = NO_TIME;
    bool newBest = false;
    bool assisted = false;      // the way was shown (H): no record
    // The run's ticks from its start; a run whose labyrinth was read again
    // on the way could not be played back, and is not kept.
    Replay recording;
    bool recordingKept = false;
    FileWatch files;            // the labyrinth's files, for a reload on save
    GhostState ghost;
    HintState hint;
    // The solved screen's keys that were down when the goal was reached:
    // they count only once released and pressed again.
    bool solvedKeyHeldOver[SOLVED_KEY_COUNT] = {};
};

// The player's own run, put aside whole while another is watched. The
// grid's cells are its own until they go back.
struct SavedRun {
    LabyrinthSource source;
    RunState run;
    Player player;
    Labyrinth labyrinth;
    WalkedMap map;
    bool labyrinthInProgress = false;
};

// A run that is not the player's, played from its ticks instead of the keys
// and the mouse: a best run (R) or the attract mode's own.
struct WatchState {
    bool active = false;
    bool autopilot = false;
    Replay run;
    uint32_t tick = 0;
    GameScreen returnTo = SCREEN_SOLVED;   // where the watching ends
    SavedRun saved;
};

// The main menu's idle time, after which the attract mode starts.
struct IdleState {
    uint32_t sinceMs = 0;
    bool clockRunning = false;
    int cursorX = 0;
    int cursorY = 0;
};

// Why a labyrinth could not be played ("Cannot load 07.png: no open cell"),
// shown until a key goes down that was not held when it appeared.
const unsigned LOAD_MESSAGE_SIZE = 256;
struct LoadMessage {
    char text[LOAD_MESSAGE_SIZE] = {};   // empty when none
    bool keysUnder[KEY_CODES] = {};
};

struct FlowState {
    GameScreen screen = SCREEN_MAIN_MENU;
    GameScreen keyCardOver = SCREEN_MAIN_MENU;   // where F1 opened the key card, and Escape returns
    MenuState menu;
    // The labyrinth played or last played; until a start it names nothing.
    LabyrinthSource source;
    // From a successful start until the labyrinth is solved: only then can
    // Escape in the main menu resume play. A grid alone is not enough, since
    // after a solve it still holds the finished labyrinth.
    bool labyrinthInProgress = false;
    RunState run;
    WatchState watching;
    IdleState idle;
    LoadMessage message;
    // Counted for whoever watches the game (the trace): starts and reloads that took.
    uint32_t labyrinthStarts = 0;
    uint32_t labyrinthReloads = 0;
    bool quitRequested = false;   // "Exit Game" or F12; the loop ends after this frame
};

// The labyrinth's cells are released by whoever ends the game (StopGame), not
// by the value itself: tests lend grids of their own to it.
struct Game {
    Game() = default;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    Settings settings;           // settings.cpp; the window's size through the app
    Options options;             // options.cpp: Options.ini, and the keys bound to actions
    KeyState keys;               // input.cpp, from the window's events through the app
    PadInput pad;                // pad.cpp, from the platform's reading through the app
    FlowState flow;              // the game flow: game_flow.cpp and its rooms
    Player player;               // movement.cpp and the game flow's starts
    MouseLook mouse;             // movement.cpp
    LabyrinthList labyrinthList; // found at start-up and on F5 in the menus
    ListTitles listTitles;       // list_titles.cpp: the titles pictures give their rows
    Labyrinth labyrinth;         // the one being played, replaced by each successful load
    Records records;             // records.cpp
    WalkedMap map;               // walked_map.cpp
    SaveNotice saveNotice;       // save_notice.cpp: a file that could not be written
};

inline bool IsPlaying(const Game& game)
{
    return game.flow.screen == SCREEN_PLAY;
}

inline bool IsInMenu(const Game& game)
{
    return game.flow.screen == SCREEN_MAIN_MENU || game.flow.screen == SCREEN_LIST;
}

// Every part back to its start-of-process value; the labyrinth's cells go.
void ResetGameState(Game& game);
