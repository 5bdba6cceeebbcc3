// The heading as a compass tells it, north being up the labyrinth's picture.
#pragma once
#include <cstddef>

// "N 12°": the nearest of the eight directions and the whole degrees from
// north, clockwise, 0 to 359. `yaw` grows turning left and is never wrapped.
// The degree sign is the font's Latin-1 one.
void CompassText(float yaw, char* text, size_t size);
