/*
 * Checks CompassText, which turns a yaw into a heading label with a rounded bearing, and
 * ToggleMarker, which keeps a capped list of marked cells.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/compass.h"
#include "game/markers.h"

namespace {

TEST(Compass, HeadingsAcrossNorthAndManyTurns)
{
    // The bearing is the negated yaw wrapped into one turn and rounded, so 12 gives 348 and -3690
    // gives 90; the label changes sector past 22.5 degrees.
    const struct {
        float yaw;   // grows turning left
        const char* text;
    } cases[] = {
        {0.0f, "N 0\xB0"},     {-12.0f, "N 12\xB0"},   {12.0f, "N 348\xB0"},    {-90.0f, "E 90\xB0"},
        {-180.0f, "S 180\xB0"}, {90.0f, "W 270\xB0"},  {-22.4f, "N 22\xB0"},    {-22.6f, "NE 23\xB0"},
        {-337.6f, "N 338\xB0"}, {0.4f, "N 0\xB0"},     {0.6f, "N 359\xB0"},     {-359.6f, "N 0\xB0"},
        {-3690.0f, "E 90\xB0"}, {7230.0f, "NW 330\xB0"},
    };
    for (const auto& c : cases) {
        char text[16];
        CompassText(c.yaw, text, sizeof text);
        EXPECT_EQ(std::string(text), c.text) << c.yaw;
    }
}

TEST(Markers, TakenAwayAgainAndNoMoreThanTheLimit)
{
    std::vector<MarkerCell> markers;
    for (int32_t k = 0; k < 300; ++k) ToggleMarker(markers, 1, k);
    EXPECT_EQ(markers.size(), MAX_MARKERS);
    // Cell (1, 3) is among the cells kept, so toggling it again removes it and leaves room for the
    // new cell (2, 2), which goes to the back.
    ToggleMarker(markers, 1, 3);
    ToggleMarker(markers, 2, 2);
    EXPECT_EQ(markers.size(), MAX_MARKERS) << "one taken away, room for one";
    EXPECT_EQ(markers.back().row, 2);
}

}  // namespace
