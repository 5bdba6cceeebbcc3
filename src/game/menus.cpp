#include "game/menus.h"

#include <cstring>

#include "game/options_page.h"
#include "game/watching.h"

// Opens the list with the pointer on the current labyrinth, on the window's
// last row when it lies beyond the first five.
static void OpenList(FlowState& flow, uint32_t selected)
{
    flow.screen = SCREEN_LIST;
    if (selected > LIST_ROWS - 1) {
        flow.menu.listScroll = selected - (LIST_ROWS - 1);
        flow.menu.cursor = LIST_ROWS - 1;
    } else {
        flow.menu.listScroll = 0;
        flow.menu.cursor = selected;
    }
}

// How many rows of the page shown the pointer can stand on; 0 where a click
// or the wheel means nothing (play, the solved screen, the key card, or the
// key page waiting for a key).
static uint32_t PointableRows(const Game& game)
{
    const FlowState& flow = game.flow;
    switch (flow.screen) {
    case SCREEN_MAIN_MENU: return MAIN_MENU_EXIT_GAME + 1;
    case SCREEN_LIST: {
        const uint32_t left = game.labyrinthList.count - flow.menu.listScroll;
        return game.labyrinthList.count < flow.menu.listScroll ? 0 : left < LIST_ROWS ? left : LIST_ROWS;
    }
    case SCREEN_OPTIONS: return OPTION_ROWS;
    case SCREEN_KEYS: return flow.menu.awaitingKey ? 0 : KEY_PAGE_ROWS;
    default: return 0;
    }
}

void TakePointer(Game& game, int32_t clickedRow)
{
    const PointerEvents& pointer = game.keys.pointer;
    const uint32_t rows = PointableRows(game);
    if (rows == 0) return;
    // A row a frame, as a key steps: the rest of the notches wait for the next frames.
    if (pointer.wheel != 0) {
        const int32_t step = pointer.wheel > 0 ? 1 : -1;
        PressThisFrame(game.keys, step > 0 ? KEY_UP : KEY_DOWN);
        NoteWheelEvent(game.keys, pointer.wheel - step);
    }
    if (!pointer.clicked || clickedRow < 0 || uint32_t(clickedRow) >= rows) return;
    game.flow.menu.cursor = uint32_t(clickedRow);
    PressThisFrame(game.keys, KEY_RETURN);
}

MenuChoice HandleMainMenuKeys(FlowState& flow, KeyState& keys, uint32_t selectedLabyrinth)
{
    MenuState& menu = flow.menu;
    if (WentDown(keys, KEY_RETURN)) {
        if (menu.cursor == MAIN_MENU_NEW_GAME) {
            TakePress(keys, KEY_RETURN);
            OpenList(flow, selectedLabyrinth);
            return {};
        }
        if (menu.cursor == MAIN_MENU_OPTIONS) {
            TakePress(keys, KEY_RETURN);
            flow.screen = SCREEN_OPTIONS;
            menu.cursor = 0;
            return {};
        }
        if (menu.cursor == MAIN_MENU_EXIT_GAME) return {MENU_QUIT};
    }
    if (TakePress(keys, KEY_ESCAPE) && flow.labyrinthInProgress) return {MENU_RESUME};
    if (WentDown(keys, KEY_UP) && menu.cursor > 0) {
        TakePress(keys, KEY_UP);
        menu.cursor -= 1;
    }
    if (WentDown(keys, KEY_DOWN) && menu.cursor < MAIN_MENU_EXIT_GAME) {
        TakePress(keys, KEY_DOWN);
        menu.cursor += 1;
    }
    return {};
}

// Puts the pointer on list entry `index`, moving the window as little as it
// must to show it.
static void PointListAt(MenuState& menu, uint32_t count, uint32_t index)
{
    if (count == 0) return;
    if (index >= count) index = count - 1;
    if (index < menu.listScroll) menu.listScroll = index;
    if (index >= menu.listScroll + LIST_ROWS) menu.listScroll = index - (LIST_ROWS - 1);
    menu.cursor = index - menu.listScroll;
}

// Page Up / Page Down move the window by its height, the pointer keeping its
// row where it can; Home and End go to the list's ends.
static void HandleListJumps(MenuState& menu, KeyState& keys, uint32_t count)
{
    const uint32_t lastScroll = count > LIST_ROWS ? count - LIST_ROWS : 0;
    const uint32_t index = menu.listScroll + menu.cursor;
    if (TakePress(keys, KEY_HOME)) PointListAt(menu, count, 0);
    if (TakePress(keys, KEY_END) && count > 0) PointListAt(menu, count, count - 1);
    if (TakePress(keys, KEY_NEXT)) {
        menu.listScroll = menu.listScroll + LIST_ROWS < lastScroll ? menu.listScroll + LIST_ROWS : lastScroll;
        PointListAt(menu, count, index + LIST_ROWS);
    }
    if (TakePress(keys, KEY_PRIOR)) {
        menu.listScroll = menu.listScroll > LIST_ROWS ? menu.listScroll - LIST_ROWS : 0;
        PointListAt(menu, count, index > LIST_ROWS ? index - LIST_ROWS : 0);
    }
}

MenuChoice HandleListKeys(FlowState& flow, KeyState& keys, uint32_t count)
{
    MenuState& menu = flow.menu;
    const uint32_t pointed = menu.listScroll + menu.cursor;
    if (TakePress(keys, KEY_WATCH)) return {MENU_WATCH, pointed};
    if (TakePress(keys, KEY_RETURN)) {
        flow.screen = SCREEN_MAIN_MENU;
        menu.cursor = 0;
        return {MENU_START, pointed};
    }
    if (TakePress(keys, KEY_ESCAPE)) {
        flow.screen = SCREEN_MAIN_MENU;
        menu.cursor = 0;
        return {};
    }
    if (TakePress(keys, KEY_UP)) {
        if (menu.cursor > 0)
            menu.cursor -= 1;
        else if (menu.listScroll > 0)
            menu.listScroll -= 1;
    }
    if (WentDown(keys, KEY_DOWN) && menu.cursor + 1 < count) {
        TakePress(keys, KEY_DOWN);
        if (menu.cursor < LIST_ROWS - 1)
            menu.cursor += 1;
        else if (menu.listScroll + LIST_ROWS < count)
            menu.listScroll += 1;
    }
    HandleListJumps(menu, keys, count);
    return {};
}

void SearchLabyrinthsAgain(Game& game)
{
    FlowState& flow = game.flow;
    MenuState& menu = flow.menu;
    LabyrinthList& list = game.labyrinthList;
    uint32_t& selected = game.settings.selectedLabyrinth;
    const bool listShown = flow.screen == SCREEN_LIST;
    char pointed[LABYRINTH_PATH_SIZE] = "";
    char current[LABYRINTH_PATH_SIZE] = "";
    const uint32_t pointedIndex = menu.listScroll + menu.cursor;
    if (listShown && pointedIndex < list.count) std::memcpy(pointed, list.paths[pointedIndex], sizeof pointed);
    if (selected < list.count) std::memcpy(current, list.paths[selected], sizeof current);
    FindLabyrinths(list, game.settings.labyrinthsFolder);
    ForgetLabyrinthHashes(game.records);   // the rows shown are hashed again as they show
    selected = IndexOfPath(list, current, selected);
    const bool currentGone = selected >= list.count || std::strcmp(list.paths[selected], current) != 0;
    if (flow.source.listed) {
        if (currentGone) flow.labyrinthInProgress = false;
        flow.source.listIndex = selected;
    }
    if (!listShown) return;
    const uint32_t at = IndexOfPath(list, pointed, pointedIndex);
    if (at < menu.listScroll) menu.listScroll = at;
    if (at >= menu.listScroll + LIST_ROWS) menu.listScroll = at - (LIST_ROWS - 1);
    menu.cursor = at - menu.listScroll;
}
