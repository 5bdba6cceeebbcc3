#include "game/compass.h"

#include <cmath>
#include <cstdio>

void CompassText(float yaw, char* text, size_t size)
{
    static const char* const DIRECTIONS[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    // Turning left lowers the bearing; a yaw of many turns keeps its fraction.
    double bearing = std::fmod(-double(yaw), 360.0);
    if (bearing < 0.0) bearing += 360.0;
    unsigned degrees = unsigned(std::lround(bearing)) % 360u;
    // Each direction owns the 45 degrees around it; 22.5 itself is never a whole degree.
    const unsigned direction = (degrees * 2u + 45u) / 90u % 8u;
    std::snprintf(text, size, "%s %u\xB0", DIRECTIONS[direction], degrees);
}
