// The main menu and the labyrinth list: where their pointers go, and what the
// player asks of them. Starting, watching and quitting are the game flow's to
// carry out.
#pragma once
#include <cstdint>

#include "game/game_state.h"

// Rows of the labyrinth list's window.
const uint32_t LIST_ROWS = 5;

enum MenuRequest {
    MENU_NOTHING,
    MENU_START,    // Enter on the list's row `index`
    MENU_WATCH,    // R on the list's row `index`
    MENU_RESUME,   // Escape in the main menu, with a run to resume
    MENU_QUIT,     // Enter on "Exit Game"
};
struct MenuChoice {
    MenuRequest request = MENU_NOTHING;
    uint32_t index = 0;
};

// The mouse on a page of rows (the main menu, the list, the options and
// their key page): a click on row `clickedRow`, as the app finds it where
// the page is drawn (NO_PAGE_ROW for none), puts the pointer there and
// chooses it as Enter does; the wheel moves the pointer as Up or Down does.
// Both become this frame's presses, so each page's own keys carry them out.
const int32_t NO_PAGE_ROW = -1;
void TakePointer(Game& game, int32_t clickedRow);

MenuChoice HandleMainMenuKeys(FlowState& flow, KeyState& keys, uint32_t selectedLabyrinth);
MenuChoice HandleListKeys(FlowState& flow, KeyState& keys, uint32_t labyrinthCount);

// The reload key in the menus: the labyrinth folder searched again. The list
// pointer and the current labyrinth follow their files to wherever they now
// stand in the list; where a file is gone, the same place in the (shorter)
// list is taken, and its run can no longer be resumed.
void SearchLabyrinthsAgain(Game& game);
