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

MenuChoice HandleMainMenuKeys(FlowState& flow, KeyState& keys, uint32_t selectedLabyrinth);
MenuChoice HandleListKeys(FlowState& flow, KeyState& keys, uint32_t labyrinthCount);

// The reload key in the menus: the labyrinth folder searched again. The list
// pointer and the current labyrinth follow their files to wherever they now
// stand in the list; where a file is gone, the same place in the (shorter)
// list is taken, and its run can no longer be resumed.
void SearchLabyrinthsAgain(Game& game);
