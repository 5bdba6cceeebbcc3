// The small map in the window's top-right corner, during play when asked for (M).
#pragma once

#include "game/game_state.h"

void DrawMap(const Game& game);

// The player's arrow, the hint and the ghost lie on top of one another, so
// they differ in lightness as well as hue and stay apart for players who miss
// red, green or blue: yellow, blue and vermilion, each pair apart as
// quorvel-tool check --colour-vision asks of a labyrinth's kinds.
struct MapColour {
    unsigned char r, g, b;
};
const MapColour MAP_ARROW_COLOUR = {255, 220, 0};
const MapColour MAP_HINT_COLOUR = {0, 114, 178};
const MapColour MAP_GHOST_COLOUR = {213, 94, 0};
const MapColour MAP_MARKER_COLOUR = {204, 121, 167};   // the player's markers, on the map and as posts
